// SPDX-License-Identifier: MIT
#include "app/ui/application_start.h"
#include "export/ui/batch_run_controller.h"

int main(int argc, char** argv) {
  return ornalume::RunOrnalume(argc, argv,
                               [](auto& window, const auto& engine, auto& store, const auto& exe) {
                                 ornalume::AttachBatchRun(window, engine, store, exe);
                               });
}
