// Writes Windows icon files whose entries are PNG pictures (Qt's own icon plugin may not write).
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

bool WriteIcoFile(const QString& path, const QVector<QImage>& sizes);
