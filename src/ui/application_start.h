// SPDX-License-Identifier: MIT
#pragma once

namespace ornalume {

// The whole life of the GUI program: start-up in its fixed order, the message loop, shutdown.
// Returns the process exit code.
int RunOrnalume(int argc, char** argv);

}  // namespace ornalume
