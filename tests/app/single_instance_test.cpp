// SPDX-License-Identifier: MIT
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "app/ui/instance_check.h"

namespace ornalume {
namespace {

// The identifier is the title followed by ".OneInstance.", and a backslash in the title becomes a
// forward slash, so "a\\b" gives "a/b.OneInstance.".
TEST(SingleInstance, IdentifierFromTitle) {
  EXPECT_EQ(SingleInstanceGuard::IdentifierFor("VeltOrnalume v1.1"), "VeltOrnalume v1.1.OneInstance.");
  EXPECT_EQ(SingleInstanceGuard::IdentifierFor("a\\b"), "a/b.OneInstance.");
}

TEST(SingleInstance, SecondStartIsRefusedAndWakesTheFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString title = QStringLiteral("VeltOrnalume v1.1");
  int activations = 0;
  // Every guard here uses the same temporary folder, so guards with the same title see each
  // other's claim while guards with other titles stay apart.
  auto first = std::make_unique<SingleInstanceGuard>(title, dir.path());
  // The first check must succeed without calling the warning callback, and it keeps the counting
  // callback that a later start will trigger.
  EXPECT_TRUE(CheckSingleInstance(
      *first, title, [&activations] { ++activations; },
      [](const QString&, const QString&) { ADD_FAILURE() << "the first start must not warn"; }));

  SingleInstanceGuard second(title, dir.path());
  QString caption, text;
  // The refused start passes the title as the caption and a fixed message to the warning callback,
  // and its own wake-up callback does nothing.
  EXPECT_FALSE(CheckSingleInstance(
      second, title, [] {},
      [&](const QString& c, const QString& t) {
        caption = c;
        text = t;
      }));
  EXPECT_EQ(caption, title);
  EXPECT_EQ(text, "Application \"VeltOrnalume v1.1\" is already running.");
  QElapsedTimer waited;
  waited.start();
  // The wake-up reaches the first copy through the event loop, so events are pumped in 20 ms
  // slices for up to 5 seconds until the counter moves.
  while (activations == 0 && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_EQ(activations, 1);

  // Another title is another program; and once the first copy ends, a new start is the first.
  SingleInstanceGuard other(QStringLiteral("Other"), dir.path());
  EXPECT_TRUE(other.Acquire({}));
  // Destroying the first guard gives up its claim, so the next guard with the same title acquires
  // it.
  first.reset();
  SingleInstanceGuard third(title, dir.path());
  EXPECT_TRUE(third.Acquire({}));
}

}  // namespace
}  // namespace ornalume
