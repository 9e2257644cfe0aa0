// SPDX-License-Identifier: MIT
#pragma once

// The plain C boundary between the engine and the separately loaded metafile renderer. The
// renderer pulls in libwmf, librsvg, cairo and glib, which a program that never opens a
// metafile should not pay for at start-up, so it lives in its own module that the engine
// loads on the first metafile. Nothing C++ crosses this line.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever the structures or the function below change meaning.
#define ORNALUME_METAFILE_ABI 1

enum OrnalumeMetafileKind { ORNALUME_METAFILE_WMF = 1, ORNALUME_METAFILE_EMF = 2 };

// Where the renderer puts its drawing: the engine's picture, 24-bit blue-green-red rows.
struct OrnalumeMetafileCanvas {
  void* context;
  // Gives the picture its size; 0 when it cannot be held (the renderer then stops).
  int (*resize)(void* context, int width, int height);
  uint8_t* (*row)(void* context, int y);
};

// Draws the metafile onto white at its own size. Returns 0 on success, else a CodecError value
// with a reason in message (always terminated).
typedef int (*OrnalumeRenderMetafileFn)(int kind, const uint8_t* data, size_t size,
                                        const struct OrnalumeMetafileCanvas* canvas, char* message,
                                        size_t message_size);
typedef int (*OrnalumeMetafileAbiFn)(void);

#define ORNALUME_METAFILE_RENDER_SYMBOL "ornalume_render_metafile"
#define ORNALUME_METAFILE_ABI_SYMBOL "ornalume_metafile_abi"

#ifdef __cplusplus
}
#endif
