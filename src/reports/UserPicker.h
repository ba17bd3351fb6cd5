#pragma once

#include "frames/uBaseReport.h"

#include <QSize>

// A filter box over the user list, showing the chosen user's employee name;
// the list opens at `size` (default: its select-mode size).
ReportPicker userPicker(const QString &caption, QSize size = {});
