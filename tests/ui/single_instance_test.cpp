// SPDX-License-Identifier: MIT
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include <QLocalSocket>
#include <QTreeWidget>

#include "ui/instance_check.h"
#include "window_fixture.h"

namespace ornalume {
namespace {

// IdentifierFor appends ".OneInstance." to the title and turns each backslash into a forward
// slash, so "a\\b" becomes "a/b.OneInstance.".
TEST(SingleInstance, IdentifierFromTitle) {
  EXPECT_EQ(SingleInstanceGuard::IdentifierFor("VeltOrnalume v1.1"), "VeltOrnalume v1.1.OneInstance.");
  EXPECT_EQ(SingleInstanceGuard::IdentifierFor("a\\b"), "a/b.OneInstance.");
}

TEST(SingleInstance, SecondStartIsRefusedAndWakesTheFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString title = QStringLiteral("VeltOrnalume v1.1");
  int activations = 0;
  // Held in a unique_ptr so it can be released later to free the name.
  auto first = std::make_unique<SingleInstanceGuard>(title, dir.path());
  // Not empty at first, so an empty list afterwards proves the callback ran with no files.
  QStringList received{"not called"};
  // The first copy acquires the guard and returns true; it is given no file list and gives no
  // warning.
  EXPECT_TRUE(CheckSingleInstance(
      *first, title,
      [&](const QStringList& files) {
        ++activations;
        received = files;
      },
      {}, [](const QString&, const QString&) { ADD_FAILURE() << "the first start must not warn"; }));

  SingleInstanceGuard second(title, dir.path());
  QString caption, text;
  // The second copy returns false, warns with the title as the caption, and knocks on the first
  // copy.
  EXPECT_FALSE(CheckSingleInstance(
      second, title, {}, [] { return QStringList(); },
      [&](const QString& c, const QString& t) {
        caption = c;
        text = t;
      }));
  EXPECT_EQ(caption, title);
  EXPECT_EQ(text, "Application \"VeltOrnalume v1.1\" is already running.");
  QElapsedTimer waited;
  waited.start();
  // The knock comes over a local socket, so events are pumped for up to five seconds until the
  // first copy's callback runs.
  while (activations == 0 && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(received.isEmpty());

  // Another title is another program; and once the first copy ends, a new start is the first.
  SingleInstanceGuard other(QStringLiteral("Other"), dir.path());
  EXPECT_TRUE(other.Acquire({}));
  // Releasing the first guard frees the name for a later start.
  first.reset();
  SingleInstanceGuard third(title, dir.path());
  EXPECT_TRUE(third.Acquire({}));
}

// The literal's bytes, zero bytes inside included.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
  // N counts the literal's closing zero, which is dropped; building from a plain char pointer
  // would stop at the first inner zero.
  return QByteArray(text, N - 1);
}

// Polls for up to five seconds and returns without reporting a timeout; callers check the result
// afterwards.
void WaitFor(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

TEST(SingleInstance, KnockFormatCarriesOnlyWholeAbsolutePaths) {
  // Decoding keeps spaces and non-ASCII names and resolves ".." segments, so "/p/../q/c.jpg" comes
  // back as "/q/c.jpg".
  const QByteArray knock = SingleInstanceGuard::EncodeKnock({"/p/a b.jpg", "/p/照片.jpg", "/p/../q/c.jpg"});
  EXPECT_EQ(SingleInstanceGuard::DecodeKnock(knock), (QStringList{"/p/a b.jpg", "/p/照片.jpg", "/q/c.jpg"}));
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList files;
  };
  // Records end in a zero byte; records that are relative, empty or cut off are dropped one by
  // one, while a wrong header or an oversize knock drops everything.
  const Case cases[] = {
      {"the old bare knock", QByteArray("activate\n"), {}},
      {"relative and empty records are dropped", Bytes("activate\nrel.jpg\0\0/ok.jpg\0"), {"/ok.jpg"}},
      {"a record cut off at the end is dropped", Bytes("activate\n/a.jpg\0/b.j"), {"/a.jpg"}},
      {"not a knock", Bytes("activatE\n/a.jpg\0"), {}},
      {"over the size limit",
       QByteArray("activate\n/") + QByteArray(SingleInstanceGuard::kMaxKnockBytes, 'x') + '\0',
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SingleInstanceGuard::DecodeKnock(c.bytes), c.files) << c.name;
  }
}

// The first copy's window takes the photos a second start hands over, with no warning shown.
class KnockIntoWindowTest : public test::WindowTest {};

TEST_F(KnockIntoWindowTest, SecondStartHandsItsPhotosToTheRunningWindow) {
  Open();
  window->AppendFiles({"/p/a.jpg"});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString title = QStringLiteral("VeltOrnalume v1.1");
  SingleInstanceGuard first(title, dir.path());
  TFrmOrnalume_Main* target = window.get();
  // Files received by the first copy go to TakeKnock with the window as both targets.
  ASSERT_TRUE(first.Acquire([target](const QStringList& files) { TakeKnock(target, target, files); }));

  SingleInstanceGuard second(title, dir.path());
  // A hand-over returns false, as a refused start does, but gives no warning.
  EXPECT_FALSE(CheckSingleInstance(
      second, title, {},
      [] {
        return QStringList{"/p/b.jpg", "/p/c.jpg"};
      },
      [](const QString&, const QString&) { ADD_FAILURE() << "a hand-over is not a warning"; }));
  WaitFor([this] { return window->Photos().Count() == 3; });
  ASSERT_EQ(window->Photos().Count(), 3);
  EXPECT_EQ(window->Photos().Row(1).FullPath(), "/p/b.jpg");
  EXPECT_EQ(window->Photos().Row(2).FullPath(), "/p/c.jpg");
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  // The handed-over rows are appended without moving the selection.
  EXPECT_EQ(window->SelectedRow(), 0);  // as the add dialog: the selection stays
  // Handed-over photos are not the add dialog's choice of folder.
  EXPECT_EQ(settings->ReadString("", "AddFilePath", ""), "/p/");

  // A knock over the size limit is dropped whole; the channel still works afterwards.
  {
    // A raw socket writes a valid knock followed by kMaxKnockBytes more bytes, so the whole
    // message is over the limit.
    QLocalSocket flood;
    flood.connectToServer(first.SocketPath());
    ASSERT_TRUE(flood.waitForConnected(2000));
    flood.write(SingleInstanceGuard::EncodeKnock({"/p/d.jpg"}) +
                QByteArray(SingleInstanceGuard::kMaxKnockBytes, '/'));
    // Both ends live on this thread: let the first copy read while the flood is written.
    WaitFor([&flood] { return flood.bytesToWrite() == 0 || flood.state() != QLocalSocket::ConnectedState; });
    flood.disconnectFromServer();
  }
  // A proper knock after the flood must still be received.
  ASSERT_TRUE(second.ActivateFirst({"/p/d.jpg"}));
  WaitFor([this] { return window->Photos().Count() >= 4; });
  // One more pass lets any late rows arrive; exactly four rows then shows that the flood's
  // /p/d.jpg was dropped.
  QApplication::processEvents();
  ASSERT_EQ(window->Photos().Count(), 4);
  EXPECT_EQ(window->Photos().Row(3).FullPath(), "/p/d.jpg");
}

}  // namespace
}  // namespace ornalume
