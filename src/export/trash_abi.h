// SPDX-License-Identifier: MIT
#pragma once

// The plain C boundary between the engine and the separately loaded wastebasket helper. The one
// desktop call it makes needs Qt Core, which with glib, pcre2 and friends costs the headless
// program several milliseconds at every start, while a clean-up to the wastebasket is rare; so
// the call lives in its own module that the engine loads on the first file it sends there.
// Nothing C++ crosses this line.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever the functions below change meaning.
#define ORNALUME_TRASH_ABI 1

// Moves one file (its name as the system spells it) to the user's wastebasket, where the desktop
// can restore it from. Returns 0 when it went there, else nonzero with a reason in message
// (always terminated); the file is then left where it was.
typedef int (*OrnalumeMoveToTrashFn)(const char* path, char* message, size_t message_size);
typedef int (*OrnalumeTrashAbiFn)(void);

#define ORNALUME_TRASH_MOVE_SYMBOL "ornalume_move_to_trash"
#define ORNALUME_TRASH_ABI_SYMBOL "ornalume_trash_abi"

#ifdef __cplusplus
}
#endif
