// SPDX-License-Identifier: MIT
#include "library/frame_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/collation.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace ornalume {
namespace {

// Each test writes definitions into a fresh temporary folder that serves as the skin folder, then
// loads the catalogue with one shared collation.
class FrameCatalogueTest : public ::testing::Test {
 protected:
  std::string Skin() const { return temp_.Folder(); }
  void Def(std::string_view name, std::string_view body) { temp_.Write(name, body); }
  CatalogueLoadOutcome Load() { return LoadFrameCatalogue(catalogue_, Skin(), collation_); }
  // The names come back in catalogue order, so comparing the list also checks the sorting.
  std::vector<std::string> DefFiles() const {
    std::vector<std::string> names;
    for (const FrameSkin& s : catalogue_.Entries())
      names.push_back(s.DefFile);
    return names;
  }

  testing::TempFolder temp_;
  Collation collation_;
  FrameCatalogue catalogue_;
};

// A folder that does not exist gives NoSkinFolder. An existing folder with no .INI file is Done
// but still empty: readme.txt is ignored despite its [Skin] section.
TEST_F(FrameCatalogueTest, MissingOrEmptySkinFolder) {
  EXPECT_EQ(LoadFrameCatalogue(catalogue_, temp_.Path("nowhere/"), collation_),
            CatalogueLoadOutcome::NoSkinFolder);
  EXPECT_TRUE(catalogue_.Empty());
  Def("readme.txt", "[Skin]\nfile=a.png\n");
  EXPECT_EQ(Load(), CatalogueLoadOutcome::Done);
  EXPECT_TRUE(catalogue_.Empty());
}

// CRLF line ends and spaces around the type value are accepted. With no side file, DispName is the
// definition's name without its extension. Find takes a one-based number: Find(1) is entry 0,
// while 0 and 2 give null.
TEST_F(FrameCatalogueTest, ReadsEveryFieldOfADefinition) {
  Def("Gold.INI",
      "[Info]\r\ntype= Transparent \r\ndirection=0\r\n"
      "[Skin]\r\nfile=gold.png\r\nupleft=40 30\r\nupmid=10 30\r\nupright=40 30\r\nctleft=40 10\r\n"
      "ctright=40 10\r\nbtleft=40 30\r\nbtmid=10 30\r\nbtright=40 30\r\n"
      "[Make]\r\nstretch_mode=3\r\npic_drawpt=40 30\r\nextraspace=80 60\r\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  ASSERT_EQ(catalogue_.Count(), 1u);
  const FrameSkin& s = catalogue_.At(0);
  EXPECT_EQ(s.DefFile, "Gold.INI");
  EXPECT_EQ(s.SkinFile, "gold.png");
  EXPECT_EQ(s.SkinType, kSkinTransparent);
  EXPECT_EQ(s.UpLeft, (IntPair{40, 30}));
  EXPECT_EQ(s.UpMid, (IntPair{10, 30}));
  EXPECT_EQ(s.CtRight, (IntPair{40, 10}));
  EXPECT_EQ(s.BtRight, (IntPair{40, 30}));
  EXPECT_EQ(s.StretchMode, 3);
  EXPECT_EQ(s.PicDrawPt, (IntPair{40, 30}));
  EXPECT_EQ(s.ExtraSpace, (IntPair{80, 60}));
  EXPECT_EQ(s.DispName, "Gold");
  EXPECT_FALSE(s.Love);
  EXPECT_EQ(catalogue_.Find(1), &s);
  EXPECT_EQ(catalogue_.Find(0), nullptr);
  EXPECT_EQ(catalogue_.Find(2), nullptr);
}

// Entries are sorted without regard to case and are packed with no gaps. A direction of 1 or 0x1
// keeps a definition out, while "abc" does not. The picture file need not exist. An empty or
// quoted-empty file name and a garbled file are skipped.
TEST_F(FrameCatalogueTest, SortsIgnoringCaseAndSkipsUnusableDefinitionsWithoutGaps) {
  Def("c.INI", "[Skin]\nfile=c.png\n");
  Def("b.ini", "[Info]\ndirection=1\n[Skin]\nfile=b.png\n");  // not loaded
  Def("A.INI", "[Skin]\nfile=a.png\n");
  Def("d.Ini", "[Info]\ndirection=0x1\n[Skin]\nfile=d.png\n");
  Def("e.ini", "[Info]\ndirection=abc\n[Skin]\nfile=missing-picture.png\n");  // loaded
  Def("f.ini", "[Skin]\nfile=\n");
  Def("g.ini", "\xff\xfe garbage \x01\x02 [[[ === ]]]\n=\n[\n");
  Def("h.ini", "[Skin]\nfile=\"\"\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  EXPECT_EQ(DefFiles(), (std::vector<std::string>{"A.INI", "c.INI", "e.ini"}));
}

TEST_F(FrameCatalogueTest, ReadsTheCompositionKind) {
  // The numbered names k0 to k3 make the sorted order match the cases. A type that is unknown,
  // misspelt or empty gives the bordered kind.
  const std::pair<const char*, int32_t> cases[] = {{"Transparent_FIT", kSkinTransparentFit},
                                                   {"  transparent  ", kSkinTransparent},
                                                   {"transparency", kSkinBordered},
                                                   {"", kSkinBordered}};
  int n = 0;
  for (const auto& [type, expected] : cases) {
    Def("k" + std::to_string(n++) + ".ini", std::string("[Info]\ntype=") + type + "\n[Skin]\nfile=x.png\n");
  }
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  ASSERT_EQ(catalogue_.Count(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(catalogue_.At(i).SkinType, cases[i].second) << cases[i].first;
}

// Side files are found whatever the case of their extension, and section and key names match
// without regard to case. The GBK DispName is decoded. An empty DispName falls back to the base
// name ("b"). Love is true for "1" and "2" but false for "true" and empty. ".INI" has an empty
// base name, sorts first and shows an empty name.
TEST_F(FrameCatalogueTest, ReadsSideFilesWithGbkNamesAndFavourites) {
  const std::pair<const char*, const char*> sides[] = {
      {"a", "[Velt Info]\r\nDispName=\xbd\xf0\xc9\xab\xb1\xdf\xbf\xf2\r\nLove=1\r\n"},
      {"b", "[velt info]\nDISPNAME=\nlove=2\n"},
      {"c", "[Velt Info]\nLove=true\n"},
      {"d", "[Velt Info]\nLove=\n"},
  };
  for (const auto& [base, side] : sides) {
    Def(std::string(base) + ".ini", "[Skin]\nfile=x.png\n");
    Def(std::string(base) + (base[0] == 'b' ? ".kfx" : ".KFX"), side);  // the side file's case may differ
  }
  Def("e.ini", "[Skin]\nfile=x.png\n");  // no side file
  Def(".INI", "[Skin]\nfile=x.png\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  ASSERT_EQ(catalogue_.Count(), 6u);
  const std::pair<const char*, bool> expected[] = {{"", false},  {"金色边框", true}, {"b", true},
                                                   {"c", false}, {"d", false},       {"e", false}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(catalogue_.At(i).DispName, expected[i].first) << catalogue_.At(i).DefFile;
    EXPECT_EQ(catalogue_.At(i).Love, expected[i].second) << catalogue_.At(i).DefFile;
  }
  // The side path swaps the extension for .KFX, even for a name that is only an extension.
  EXPECT_EQ(SideFilePath(Skin(), ".INI"), Skin() + ".KFX");
}

// A second load leaves one entry rather than two, so each load starts from an empty catalogue.
TEST_F(FrameCatalogueTest, ReleaseEmptiesAndReloadStartsOver) {
  Def("a.ini", "[Skin]\nfile=x.png\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  EXPECT_EQ(catalogue_.Count(), 1u);
  ReleaseFrameCatalogue(catalogue_);
  EXPECT_TRUE(catalogue_.Empty());
}

// The existing wood.kfx is edited under its own lower-case name. Its comment, the Extra key and
// [Other] are kept. Love is changed in place, and DispName is added as GBK with CRLF at the end of
// [Velt Info].
TEST_F(FrameCatalogueTest, SideFileWritesUpdateTheExistingFileUnderItsOwnName) {
  Def("Wood.INI", "[Skin]\nfile=x.png\n");
  Def("wood.kfx", "; mine\r\n[Velt Info]\r\nLove=0\r\nExtra=keep\r\n[Other]\r\nx=1\r\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  const FrameSkin& wood = catalogue_.At(0);
  ASSERT_TRUE(WriteSideLove(Skin(), wood, true).Ok());
  ASSERT_TRUE(WriteSideDispName(Skin(), wood, "金色边框").Ok());
  EXPECT_EQ(temp_.Read("wood.kfx"),
            "; mine\r\n[Velt Info]\r\nLove=1\r\nExtra=keep\r\nDispName=\xbd\xf0\xc9\xab\xb1\xdf\xbf\xf2\r\n"
            "[Other]\r\nx=1\r\n");
  EXPECT_FALSE(std::filesystem::exists(temp_.Path("Wood.KFX")));

  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  EXPECT_EQ(catalogue_.At(0).DispName, "金色边框");
  EXPECT_TRUE(catalogue_.At(0).Love);
}

// With no side file, a write creates Gold.KFX holding only the section and key. When the folder is
// missing, the error names the path that was tried.
TEST_F(FrameCatalogueTest, SideFileWriteCreatesTheFileOrReportsItsPath) {
  Def("Gold.INI", "[Skin]\nfile=x.png\n");
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  ASSERT_TRUE(WriteSideDispName(Skin(), catalogue_.At(0), "Gilded").Ok());
  EXPECT_EQ(temp_.Read("Gold.KFX"), "[Velt Info]\r\nDispName=Gilded\r\n");

  FrameSkin elsewhere = catalogue_.At(0);
  elsewhere.DefFile = "Silver.INI";
  const std::string folder = temp_.Path("missing/");
  SideFileWrite result = WriteSideLove(folder, elsewhere, true);
  EXPECT_EQ(result.error, "Unable to write to " + folder + "Silver.KFX");
}

// A FIFO, a 2 GiB sparse file and a directory named like a definition are skipped without
// blocking. A FIFO side file leaves E with its default name.
TEST_F(FrameCatalogueTest, DefinitionsThatAreNoFilesAreSkippedWithoutHanging) {
  const std::string good = "[Info]\ndirection=0\n[Skin]\nfile=g.png\n";
  Def("A.INI", good);
  ASSERT_EQ(::mkfifo(temp_.Path("B.INI").c_str(), 0644), 0);
  std::ofstream(temp_.Path("C.INI")).close();
  ASSERT_EQ(::truncate(temp_.Path("C.INI").c_str(), off_t{2} << 30), 0);  // sparse: no room taken
  std::filesystem::create_directories(temp_.Path("D.INI"));
  Def("E.INI", good);
  ASSERT_EQ(::mkfifo(temp_.Path("E.KFX").c_str(), 0644), 0);  // its side file
  ASSERT_EQ(Load(), CatalogueLoadOutcome::Done);
  EXPECT_EQ(DefFiles(), (std::vector<std::string>{"A.INI", "E.INI"}));
  EXPECT_EQ(catalogue_.At(1).DispName, "E");
}

// With the folder's permissions removed the load lists nothing. Permissions are restored before
// the check so the folder can still be cleaned up. The unchanged A.INI shows the load wrote
// nothing.
TEST_F(FrameCatalogueTest, AnUnreadableSkinFolderGivesAnEmptyCatalogue) {
  Def("A.INI", "[Skin]\nfile=g.png\n");
  const std::string skin = Skin();
  EXPECT_TRUE(testing::RunsUnprivileged(skin, [&] {
    ::chmod(skin.c_str(), 0);
    FrameCatalogue catalogue;
    (void)LoadFrameCatalogue(catalogue, skin, collation_);
    ::chmod(skin.c_str(), 0755);
    return catalogue.Count() == 0;
  }));
  EXPECT_EQ(temp_.Read("A.INI"), "[Skin]\nfile=g.png\n");
}

}  // namespace
}  // namespace ornalume
