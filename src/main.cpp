// SPDX-License-Identifier: MIT
#include "ui/application_start.h"

int main(int argc, char** argv) {
  // The exit status is whatever RunOrnalume returns.
  return ornalume::RunOrnalume(argc, argv);
}
