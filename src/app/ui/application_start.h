// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

namespace ornalume {

class EnginePreview;
class TFrmOrnalume_Main;
class TZTRegistryControl;

// Joins further parts to the window once it and its engine exist (the export run does so).
using WindowAttachFn = std::function<void(TFrmOrnalume_Main&, const EnginePreview&, TZTRegistryControl&,
                                          const std::string& libraryFolder)>;

// The whole life of the GUI program: start-up in its fixed order, the message loop, shutdown.
// Returns the process exit code.
int RunOrnalume(int argc, char** argv, const WindowAttachFn& attach = {});

}  // namespace ornalume
