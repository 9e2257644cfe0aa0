// SPDX-License-Identifier: MIT
#pragma once

#include <QCollator>

namespace ornalume {

// The user's collation for names shown in lists. The bare "C" locale would order by code
// point (every capital before every small letter), so it gives way to the collation of the
// program's own language, which orders letters alphabetically before their case.
QCollator UserCollator(Qt::CaseSensitivity sensitivity);

}  // namespace ornalume
