// Checks the shipped language files in data/lang: every file translates exactly the texts the
// program's source looks up, with no empty value, in valid UTF-8 with a byte-order mark. The
// files are parsed here with a deliberately simple reader so that a fault in the program's own
// ini code cannot hide a fault in the files.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every English text the program looks up in section "Lang", read from the program's source:
// the literal that is the whole argument of a look-up (TranslateText, the dialogs' getlang, the
// main window's T), bare or in QStringLiteral / QString::fromUtf8, and the words each platform
// gives for its own ideas (UserWords.cpp: "Start with the session" here, "AutoRun With Windows"
// there), which are looked up in turn. The questions about one fish or theme are looked up with
// the placeholder "%1" for its name.
std::set<std::string> lookedUpTexts() {
    static const std::regex lookUp(
        R"re(\b(?:TranslateText|getlang|T)\(\s*(?:(?:QStringLiteral|QString::fromUtf8)\(\s*"((?:[^"\\]|\\.)*)"\s*\)|"((?:[^"\\]|\\.)*)")\s*[,)])re");
    std::set<std::string> texts;
    for (const auto& item :
         fs::recursive_directory_iterator(fs::path(FINNWICK_SOURCE_DIR) / "src")) {
        const std::string ext = item.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream source;
        source << in.rdbuf();
        const std::string text = source.str();
        for (std::sregex_iterator m(text.begin(), text.end(), lookUp), end; m != end; ++m) {
            std::string literal = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
            // the escapes the texts use
            for (std::size_t i = literal.find('\\'); i != std::string::npos;
                 i = literal.find('\\', i + 1))
                literal.erase(i, 1);
            texts.insert(literal);
        }
        if (item.path().filename() == "UserWords.cpp") {
            static const std::regex returned(R"re(return\s+"((?:[^"\\]|\\.)*)"\s*;)re");
            for (std::sregex_iterator m(text.begin(), text.end(), returned), end; m != end; ++m)
                texts.insert((*m)[1].str());
        }
    }
    return texts;
}

struct ShippedLanguage {
    const char* code;
    const char* ownName;  // expected value of "LangName"
};

const ShippedLanguage kShippedLanguages[] = {
    {"de_DE", "Deutsch"}, {"fr_FR", "Français"},
    {"es_ES", "Español"}, {"pt_BR", "Português (Brasil)"},
    {"ru_RU", "Русский"}, {"zh_CN", "简体中文"},
    {"ja_JP", "日本語"},
};

void PrintTo(const ShippedLanguage& language, std::ostream* out) {
    *out << language.code;
}

const std::string kBom = "\xEF\xBB\xBF";

fs::path langDir() {
    return fs::path(FINNWICK_SOURCE_DIR) / "data" / "lang";
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool isValidUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

struct ParsedLangFile {
    std::string firstLine;
    std::vector<std::string> sections;
    std::vector<std::pair<std::string, std::string>> entries;  // in section "Lang", file order
    std::vector<std::string> strayLines;  // text outside "[Lang]" or lines without "="
};

ParsedLangFile parseLangFile(std::string content) {
    ParsedLangFile parsed;
    if (content.starts_with(kBom)) content.erase(0, kBom.size());
    std::istringstream lines(content);
    std::string raw;
    bool inLang = false;
    bool first = true;
    while (std::getline(lines, raw)) {
        const std::string line = trimmed(raw);
        if (first) parsed.firstLine = line;
        first = false;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = trimmed(line.substr(1, line.size() - 2));
            parsed.sections.push_back(name);
            inLang = name == "Lang";
            continue;
        }
        const auto eq = line.find('=');
        if (!inLang || eq == std::string::npos) {
            parsed.strayLines.push_back(line);
            continue;
        }
        parsed.entries.emplace_back(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
    }
    return parsed;
}

TEST(LangFolder, HoldsExactlyTheShippedLanguages) {
    std::set<std::string> found;
    for (const auto& item : fs::directory_iterator(langDir()))
        if (item.path().extension() == ".txt") found.insert(item.path().stem().string());
    std::set<std::string> expected;
    for (const auto& lang : kShippedLanguages) expected.insert(lang.code);
    // English is the program's own text and has no file.
    EXPECT_EQ(found, expected);
}

class ShippedLangFile : public ::testing::TestWithParam<ShippedLanguage> {
protected:
    fs::path path() const { return langDir() / (std::string(GetParam().code) + ".txt"); }
};

TEST_P(ShippedLangFile, IsUtf8WithBomAndStartsWithAComment) {
    ASSERT_TRUE(fs::is_regular_file(path())) << path();
    const std::string content = readWholeFile(path());
    EXPECT_TRUE(content.starts_with(kBom));
    EXPECT_TRUE(isValidUtf8(content));
    const ParsedLangFile parsed = parseLangFile(content);
    EXPECT_TRUE(parsed.firstLine.starts_with(";")) << parsed.firstLine;
    EXPECT_EQ(parsed.sections, std::vector<std::string>{"Lang"});
    EXPECT_TRUE(parsed.strayLines.empty()) << parsed.strayLines.front();
}

TEST_P(ShippedLangFile, TranslatesTheWholeVocabularyOnce) {
    const ParsedLangFile parsed = parseLangFile(readWholeFile(path()));
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : parsed.entries) {
        EXPECT_TRUE(values.emplace(name, value).second) << "duplicate entry: " << name;
        EXPECT_FALSE(value.empty()) << "empty translation of: " << name;
    }
    std::set<std::string> names;
    for (const auto& [name, value] : values) names.insert(name);
    const std::set<std::string> expected = lookedUpTexts();
    std::vector<std::string> missing, unknown;
    std::ranges::set_difference(expected, names, std::back_inserter(missing));
    std::ranges::set_difference(names, expected, std::back_inserter(unknown));
    EXPECT_TRUE(missing.empty()) << "missing: " << missing.front();
    EXPECT_TRUE(unknown.empty()) << "not in the vocabulary: " << unknown.front();

    // The product name stays as it is; "LangName" is the language's own name.
    EXPECT_EQ(values["Finnwick"], "Finnwick");
    EXPECT_EQ(values["LangName"], GetParam().ownName);
}

TEST_P(ShippedLangFile, KeepsEachPlaceholderOnce) {
    // The name goes in after translating: a lost or doubled "%1" loses or repeats it.
    for (const auto& [name, value] : parseLangFile(readWholeFile(path())).entries) {
        if (name.find("%1") == std::string::npos) continue;
        const auto first = value.find("%1");
        EXPECT_NE(first, std::string::npos) << name;
        if (first != std::string::npos) {
            EXPECT_EQ(value.find("%1", first + 1), std::string::npos) << name;
        }
        EXPECT_EQ(value.find("%2"), std::string::npos) << name;
    }
}

// The reading of the source finds the look-ups of every kind (a reading that finds nothing
// would pass every file).
TEST(LangVocabulary, IsReadFromEveryKindOfLookUp) {
    const std::set<std::string> texts = lookedUpTexts();
    for (const char* text : {"Exit", "Loading", "Zoom", "Make Preview", "LangName",
                             "This package holds files outside its fish or theme folders."})
        EXPECT_TRUE(texts.count(text)) << text;
    EXPECT_FALSE(texts.count("Root"));
    for (const char* text :
         {"Start with the session", "AutoRun With Windows", "Quit", "Remove Fish \"%1\"?"})
        EXPECT_TRUE(texts.count(text)) << text;
    EXPECT_GE(texts.size(), 35u);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedLangFile, ::testing::ValuesIn(kShippedLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
