// Fuzz target of the package installer: the bytes of a package are installed into a data
// folder that already holds a fish, a theme and a link leading out of it, once as a fish
// package and once as a theme package. Whatever the bytes, nothing may be written outside the
// data folder, a package that is refused, fails or is declined leaves the data folder
// byte-identical, no staging folder outlives an install, and an installed package's files land
// in the fish and theme folders only.
#include <unistd.h>

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "support/MsgBox.h"
#include "themes/PackageInstaller.h"
#include "themes/Packages.h"

using namespace fuzz_support;

namespace {

// A data folder as a user has it, and a folder beside it that no package may touch.
void MakeSandbox(const QString& box) {
    const QString data = box + QStringLiteral("/data/");
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("Widgets/Nemo/skin.ini"), "[skin]\nname=Nemo\n"));
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("Widgets/Nemo/right.png"), "not a picture"));
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("Widgets/Nemo/extra/notes.txt"), "notes"));
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("Themes/Default/theme.fwkt"),
                          R"({"info":{},"wdgs":[{"folder":"Nemo"}]})"));
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("Themes/Default/wall.jpg"), "wall"));
    FUZZ_CHECK(WriteBytes(data + QStringLiteral("settings.ini"), "[Root]\nThemeName=Default\n"));
    FUZZ_CHECK(WriteBytes(box + QStringLiteral("/outside/secret.txt"), "secret"));
    // A fish folder that is a link out of the data folder: nothing may be written through it.
    FUZZ_CHECK(::symlink("../../outside",
                         QFile::encodeName(data + QStringLiteral("Widgets/Away")).constData()) ==
               0);
}

using TTree = std::map<QString, QByteArray>;

// One sandbox for the whole run, made again only after a package changed it: walking and
// removing folders is what costs most under the sanitizers, and most inputs are refused.
struct TSandbox {
    QTemporaryDir dir;
    QString box, data, package;
    TTree pristine;

    TSandbox() {
        FUZZ_CHECK(dir.isValid());
        box = dir.path() + QStringLiteral("/box");
        data = box + QStringLiteral("/data");
        package = dir.path() + QStringLiteral("/package");
        Reset();
    }
    void Reset() {
        QDir(box).removeRecursively();
        MakeSandbox(box);
        pristine = TreeSnapshot(box);
    }
};

TSandbox& Sandbox() {
    static TSandbox* sandbox = new TSandbox;  // lives until the process ends
    return *sandbox;
}

// The part of a tree below `prefix` ("data/..."), or everything else.
TTree Part(const TTree& tree, const QString& prefix, bool inside) {
    TTree part;
    for (const auto& [path, what] : tree)
        if ((path == prefix || path.startsWith(prefix + u'/')) == inside) part[path] = what;
    return part;
}

void InstallOnce(const QByteArray& bytes, TPackageKind kind) {
    TSandbox& sandbox = Sandbox();
    FUZZ_CHECK(WriteBytes(sandbox.package, bytes));
    // A theme package is declined at its second question, to follow that way too.
    int questions = 0;
    SetMsgBoxAnswerer([&](const QString&, int askKind) {
        if (askKind != 2) return 1;
        ++questions;
        return kind == TPackageKind::Theme && questions == 2 ? 2 : 1;
    });
    QString result;
    const QString failure =
        ExtractPackage(sandbox.data, sandbox.package, kind, result, QStringLiteral("Replace?"));
    SetMsgBoxAnswerer({});

    const TTree after = TreeSnapshot(sandbox.box);
    if (after == sandbox.pristine) {
        FUZZ_CHECK(result.isEmpty() || result == QLatin1String("false") ||
                   QFileInfo(result).isFile());
        return;
    }
    const QString data = QStringLiteral("data");
    FUZZ_CHECK(Part(after, data, false) == Part(sandbox.pristine, data, false));
    // Refused, failed or declined: not one byte changed.
    FUZZ_CHECK(failure.isEmpty() && result != QLatin1String("false"));
    for (const auto& [path, what] : after) {
        FUZZ_CHECK(!path.startsWith(QLatin1String("data/.staging-")));
        const auto before = sandbox.pristine.find(path);
        if (before != sandbox.pristine.end() && before->second == what) continue;
        // Installed: everything new or changed lies in a fish or theme folder.
        const QStringList parts = path.split(u'/');
        FUZZ_CHECK(parts.size() >= 3);
        FUZZ_CHECK(parts[1] == QLatin1String("Widgets") ||
                   (kind == TPackageKind::Theme && parts[1] == QLatin1String("Themes")));
    }
    // Nothing the package did not name goes away.
    for (const auto& [path, what] : sandbox.pristine) FUZZ_CHECK(after.count(path));
    if (!result.isEmpty()) {
        FUZZ_CHECK(result.startsWith(sandbox.data + u'/'));
        FUZZ_CHECK(QFileInfo(result).isFile());
    }
    sandbox.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    InstallOnce(bytes, TPackageKind::Fish);
    InstallOnce(bytes, TPackageKind::Theme);
    return 0;
}
