#pragma once

#include "platform/LogCapture.h"

#include "services/records/LibraryScanData.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// A small library whose contents tell the variant apart.
LibraryScanData sampleScanData(int variant = 0, int faces = 3);

QByteArray readAll(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
