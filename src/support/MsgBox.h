// The program's one message box, always on top, caption = the translated application title.
#pragma once

#include <QString>
#include <functional>

// Kinds: 0 OK (information), 1 OK (error), 2 OK/Cancel (OK default), 3 Yes/No/Cancel
// (Cancel default), 4 OK/Cancel (Cancel default). Returns 1 OK, 2 Cancel, 6 Yes, 7 No;
// any other kind shows nothing and returns 0.
int ShowMsgBox(const QString& text, int kind);

// Answers every box in its place, with what ShowMsgBox would return (fuzzing and tests, where
// nobody is there to click); an empty function shows the boxes again.
using TMsgBoxAnswerer = std::function<int(const QString& text, int kind)>;
void SetMsgBoxAnswerer(TMsgBoxAnswerer answerer);
