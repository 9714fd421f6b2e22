// Fuzz target of the theme document reader ("theme.fwkt"): the text in any encoding, the JSON,
// and the records of the theme and its fish. What the reader accepts, the program writes back
// at the next save; that document must read back as the same records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "themes/ThemeDocument.h"

using namespace fuzz_support;

namespace {

struct TThemeRecords {
    TFWKThemeInfo info;
    std::vector<TWidgetInfo> wdgs;
};

std::optional<TThemeRecords> Read(const QByteArray& bytes) {
    const std::optional<TJsonDocument> doc =
        ParseJsonDocument(DecodeDocumentText(bytes).toStdString());
    if (!doc) return std::nullopt;
    FUZZ_CHECK(doc->is_object());
    TThemeRecords records;
    if (const auto info = doc->find("info"); info != doc->end())
        records.info = ThemeInfoFromJson(*info);
    if (const auto wdgs = doc->find("wdgs"); wdgs != doc->end() && wdgs->is_array()) {
        FUZZ_CHECK(wdgs->size() <= MaxThemeFish);
        for (const TJsonDocument& element : *wdgs) {
            const TWidgetInfo wi = WidgetInfoFromJson(element);
            // The zoom a fish may be made with: its Zoom menu's range, or 1.
            FUZZ_CHECK(std::isfinite(wi.zoom) && wi.zoom >= 0.2f && wi.zoom <= 2.0f);
            records.wdgs.push_back(wi);
        }
    }
    return records;
}

bool SameInfo(const TFWKThemeInfo& a, const TFWKThemeInfo& b) {
    return a.name == b.name && a.folder == b.folder && a.author == b.author && a.email == b.email &&
           a.url == b.url && a.ver == b.ver && a.description == b.description;
}

bool SameFish(const TWidgetInfo& a, const TWidgetInfo& b) {
    // "zoom" is written with seven significant digits.
    return a.name == b.name && a.folder == b.folder && a.x == b.x && a.y == b.y &&
           std::fabs(a.zoom - b.zoom) <= 1e-6f * std::fabs(a.zoom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TThemeRecords> records = Read(bytes);
    if (!records) return 0;

    const QByteArray saved = ThemeDocumentBytes(records->info, records->wdgs);
    const std::optional<TThemeRecords> again = Read(saved);
    FUZZ_CHECK(again);
    FUZZ_CHECK(SameInfo(again->info, records->info));
    FUZZ_CHECK(again->wdgs.size() == records->wdgs.size());
    for (size_t i = 0; i < records->wdgs.size(); ++i)
        FUZZ_CHECK(SameFish(again->wdgs[i], records->wdgs[i]));
    // Saving is stable: the second save writes the very same bytes.
    FUZZ_CHECK(ThemeDocumentBytes(again->info, again->wdgs) == saved);
    return 0;
}
