#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace velmora::test {

// A workbook as an independent reader (openpyxl) sees it: {"active", "sheets": [{"name",
// "widths", "cells": [{"ref", "value", "bold", "fill", "font_colour", "size"}]}]}.
QJsonObject readWithOpenpyxl(const QByteArray& bytes);
// The cells of one sheet of such a reading, by address ("A1").
QHash<QString, QJsonObject> cellsOf(const QJsonObject& sheet);
// Every text the workbook's parts hold, unpacked: the shared strings, sheets and properties.
QString everyTextIn(const QByteArray& bytes);

} // namespace velmora::test
