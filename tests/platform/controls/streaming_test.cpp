/*
 * Reads control trees from stored text and writes them back. The text goes through
 * ObjectTextToBinary into a memory stream, a TReader fills a root control made by the test, and a
 * TWriter with to_text gives text again to compare. Classes must be registered before reading,
 * since the reader creates children from their class names, and a stream has to be rewound between
 * writing and reading. The last test goes through ReadFormText instead and makes it fail half way.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "headless_fixture.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/global_loading.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/control_classes.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/label.h"

namespace {

// Non-windowed children come first, as the parent lists them.
const char* const kForm =
    "object Root: TWinControl\r\n"
    "  Left = 0\r\n"
    "  Top = 0\r\n"
    "  Width = 300\r\n"
    "  Height = 200\r\n"
    "  object Corner: TGraphicControl\r\n"
    "    Left = 260\r\n"
    "    Top = 170\r\n"
    "    Width = 30\r\n"
    "    Height = 20\r\n"
    "    Anchors = [akRight, akBottom]\r\n"
    "  end\r\n"
    "  object Bar: TWinControl\r\n"
    "    Left = 0\r\n"
    "    Top = 0\r\n"
    "    Width = 300\r\n"
    "    Height = 24\r\n"
    "    Align = alTop\r\n"
    "    Color = 255\r\n"
    "    ParentColor = False\r\n"
    "    TabOrder = 0\r\n"
    "    object Mark: TGraphicControl\r\n"
    "      Left = 4\r\n"
    "      Top = 2\r\n"
    "      Width = 16\r\n"
    "      Height = 16\r\n"
    "      Cursor = -21\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// The binary stream is rewound first, as writing leaves it at its end. The length comes from Size
// because the stream's memory need not end in a zero byte.
std::string to_text(TMemoryStream& binary) {
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  return std::string(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

TEST(ControlStreamingTest, AControlTreeIsReadIntoItsParentsAndWrittenBackAsRead) {
  RegisterClasses({TWinControl::StaticClass(), TGraphicControl::StaticClass()});
  TMemoryStream text, binary;
  text.Write(kForm, static_cast<int64_t>(std::strlen(kForm)));
  text.SetPosition(0);
  ObjectTextToBinary(&text, &binary);
  binary.SetPosition(0);
  TOwnedPtr<TWinControl> root(new TWinControl(nullptr));
  TReader reader(&binary, 4096);
  reader.ReadRootComponent(root.get());

  auto* bar = dynamic_cast<TWinControl*>(root->FindComponent("Bar"));
  auto* mark = dynamic_cast<TControl*>(root->FindComponent("Mark"));
  auto* corner = dynamic_cast<TControl*>(root->FindComponent("Corner"));
  ASSERT_TRUE(bar && mark && corner);
  EXPECT_EQ(bar->Parent(), root.get());
  // The parent follows the nesting in the text while the owner is the root, which is why
  // FindComponent on the root finds Mark inside Bar.
  EXPECT_EQ(mark->Parent(), bar);
  EXPECT_EQ(mark->Owner(), root.get());
  EXPECT_EQ(mark->Color(), 255);  // the parent's colour
  EXPECT_EQ(mark->Cursor(), crHandPoint);
  // 100 more each way: Bar, aligned to the top, takes the new width and keeps its height of 24;
  // Corner, anchored right and bottom, moves from 260,170 to 360,270.
  root->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 0, 400, 24));
  EXPECT_EQ(corner->BoundsRect(), Bounds(360, 270, 30, 20));
  // Back to the stored size, or the bounds written would differ from the text that was read.
  root->SetBounds(0, 0, 300, 200);

  TMemoryStream written;
  TWriter writer(&written, 4096);
  writer.WriteRootComponent(root.get());
  // The writer gathers output in a buffer, so what is left in it must be flushed before the stream
  // is read.
  writer.FlushBuffer();
  EXPECT_EQ(to_text(written), kForm);
}

// The original platform writes colours, cursors and font charsets by name and
// the upper half of byte strings as Windows-1252 #n.
const char* const kOriginalForm =
    "object Root: TWinControl\r\n"
    "  Color = clBtnFace\r\n"
    "  object Title: TLabel\r\n"
    "    Cursor = crHandPoint\r\n"
    "    DragCursor = crNoDrop\r\n"
    "    Caption = 'Gro'#223'e '#128'5'\r\n"
    "    Font.Charset = RUSSIAN_CHARSET\r\n"
    "    Font.Color = clWindowText\r\n"
    "    Font.Height = -11\r\n"
    "    Font.Name = 'MS Sans Serif'\r\n"
    "    Font.Style = []\r\n"
    "    ParentFont = False\r\n"
    "  end\r\n"
    "end\r\n";

TEST(ControlStreamingTest, AFormOfTheOriginalReadsWithItsIdentifiersAndWritesNumbers) {
  RegisterClasses({TWinControl::StaticClass(), TLabel::StaticClass()});
  TMemoryStream text, binary;
  text.Write(kOriginalForm, static_cast<int64_t>(std::strlen(kOriginalForm)));
  text.SetPosition(0);
  ObjectTextToBinary(&text, &binary);
  binary.SetPosition(0);
  TOwnedPtr<TWinControl> root(new TWinControl(nullptr));
  TReader reader(&binary, 4096);
  reader.ReadRootComponent(root.get());

  auto* title = dynamic_cast<TLabel*>(root->FindComponent("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(root->Color(), clBtnFace);
  EXPECT_EQ(title->Cursor(), crHandPoint);
  EXPECT_EQ(title->DragCursor(), crNoDrop);
  // A hex escape takes as many hex digits as follow it, so the literals are split before e and 5.
  // #223 and #128 have become UTF-8 sequences of two and three bytes.
  EXPECT_EQ(title->Caption(), "Gro\xC3\x9F" "e \xE2\x82\xAC" "5");
  EXPECT_EQ(title->Font()->Charset(), 204);
  EXPECT_EQ(title->Font()->Color(), clWindowText);

  TMemoryStream written;
  TWriter writer(&written, 4096);
  writer.WriteRootComponent(root.get());
  writer.FlushBuffer();
  // Searched piece by piece, as the text differs from the one read: names come back as numbers.
  const std::string back = to_text(written);
  EXPECT_NE(back.find("Font.Charset = 204\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("Cursor = -21\r\n"), std::string::npos) << back;
  EXPECT_NE(back.find("Caption = 'Gro\xC3\x9F" "e \xE2\x82\xAC" "5'\r\n"), std::string::npos) << back;
}


// A control owned by the root whose parent is a container the reader made
// holds a reference still to be resolved; a later child of that container
// fails, and the container goes with its child controls.
const char* const kFailingNestedForm =
    "object Root: TWinControl\r\n"
    "  object Outer: TScrollBox\r\n"
    "    object Inner: TScrollBox\r\n"
    "      object Spin: TUpDown\r\n"
    "        Associate = Edit1\r\n"
    "      end\r\n"
    "      object Edit1: TEdit\r\n"
    "      end\r\n"
    "      object Nope: TNoSuchControl\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Spin names Edit1 before Edit1 has been read, so that reference is still pending when the unknown
// class throws. Both sit in Inner but are owned by the root, so both counts must return to 0. The
// second pass does the same inside a global loading.
TEST(ControlStreamingTest, AFailedContainerTakesTheReferencesAndLoadsOfItsChildControlsAlong) {
  RegisterControlClasses();
  for (bool global : {false, true}) {
    SCOPED_TRACE(global);
    TOwnedPtr<TWinControl> root(new TWinControl(nullptr));
    if (global) BeginGlobalLoading();
    EXPECT_THROW(ReadFormText(root.get(), kFailingNestedForm), EClassNotFound);
    if (global) {
      NotifyGlobalLoading();  // nothing freed is resolved or told it was loaded
      EndGlobalLoading();
    }
    EXPECT_EQ(root->ComponentCount(), 0);
    EXPECT_EQ(root->ControlCount(), 0);
  }
}

}  // namespace
