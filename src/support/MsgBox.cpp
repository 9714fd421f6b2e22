#include "support/MsgBox.h"

#include <QGuiApplication>

#include "platform/Platform.h"
#include "support/LanguageTable.h"

namespace {
TMsgBoxAnswerer& Answerer() {
    static TMsgBoxAnswerer answerer;
    return answerer;
}
}  // namespace

void SetMsgBoxAnswerer(TMsgBoxAnswerer answerer) {
    Answerer() = std::move(answerer);
}

int ShowMsgBox(const QString& text, int kind) {
    if (kind < 0 || kind > 4) return 0;
    if (Answerer()) return Answerer()(text, kind);
    // The caption is the application's title at this moment, looked up again.
    const QString caption = TranslateText(QGuiApplication::applicationDisplayName());
    return platform::ShowMessageBox(text.toStdString(), caption.toStdString(), kind);
}
