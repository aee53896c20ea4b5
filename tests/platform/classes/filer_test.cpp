/*
 * Tests writing, reading and text conversion of component trees. A test either writes a tree from
 * MakeTree and compares what is read back, or spells out a form as text, which FromText turns into
 * a binary stream ready to read, malformed values included. Classes must be registered before a
 * form naming them is read, so tests that do not start from MakeTree call Register.
 * TSample::loaded_log and the global loading brackets are shared by the whole program, so a test
 * that sets or opens one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "filer_fixture.h"
#include "platform/classes/global_loading.h"
#include "platform/classes/object_text.h"

using namespace filer_fixture;

namespace {

// Clearing first lets a test reuse one stream for several forms, whatever an earlier read left in
// it or wherever it stopped. The stream ends up at its start, ready for ReadComponent.
void FromText(const AnsiString& text, TMemoryStream& binary) {
  TMemoryStream source;
  Load(source, text);
  binary.Clear();
  ObjectTextToBinary(&source, &binary);
  binary.SetPosition(0);
}

// Compares values, not identity, since the two components belong to separate trees. Child
// components are not visited, so a caller goes through them itself. The ASSERT on the item count
// leaves only this function, and is there so that the loop does not index past the shorter
// collection.
void ExpectSameState(TSample* a, TSample* b) {
  EXPECT_EQ(a->Name(), b->Name());
  EXPECT_EQ(a->Count, b->Count);
  EXPECT_EQ(a->Shade, b->Shade);
  EXPECT_EQ(a->Traits, b->Traits);
  EXPECT_EQ(a->Ratio, b->Ratio);
  EXPECT_EQ(a->Small, b->Small);
  EXPECT_EQ(a->Money, b->Money);
  EXPECT_EQ(a->When.Val, b->When.Val);
  EXPECT_EQ(a->Caption, b->Caption);
  EXPECT_EQ(a->Wide, b->Wide);
  EXPECT_EQ(a->Letter, b->Letter);
  EXPECT_EQ(a->Color, b->Color);
  EXPECT_EQ(a->Enabled, b->Enabled);
  EXPECT_EQ(a->Big, b->Big);
  // Child carries a Null, and the second half accepts two Nulls however == treats them. The type
  // is checked apart from the value, so equal numbers of different types still count as a
  // difference.
  EXPECT_TRUE(a->Extra == b->Extra || (a->Extra.IsNull() && b->Extra.IsNull()));
  EXPECT_EQ(a->Extra.VType(), b->Extra.VType());
  EXPECT_EQ(a->Pen()->Style, b->Pen()->Style);
  EXPECT_EQ(a->Pen()->Width, b->Pen()->Width);
  ASSERT_EQ(a->Lines()->Count(), b->Lines()->Count());
  for (int i = 0; i < a->Lines()->Count(); ++i) {
    EXPECT_EQ(static_cast<TLine*>(a->Lines()->Items(i))->Length, static_cast<TLine*>(b->Lines()->Items(i))->Length);
    EXPECT_EQ(static_cast<TLine*>(a->Lines()->Items(i))->Caption, static_cast<TLine*>(b->Lines()->Items(i))->Caption);
  }
  EXPECT_EQ(a->Notes()->Text(), b->Notes()->Text());
  EXPECT_EQ(a->Secret, b->Secret);
  EXPECT_EQ(a->Blob, b->Blob);
  // Buddy points into its own tree, so the names are compared, with an empty one for null. For
  // events only set or unset is compared; the target is checked by calling it in the round trip
  // test.
  EXPECT_EQ(a->Buddy ? a->Buddy->Name() : "", b->Buddy ? b->Buddy->Name() : "");
  EXPECT_EQ(static_cast<bool>(a->OnPing), static_cast<bool>(b->OnPing));
}

TEST(FilerTest, ComponentTreeRoundTripsThroughBinaryAndText) {
  TOwnedPtr<TSample> original(MakeTree());
  TMemoryStream binary;
  binary.WriteComponent(original.get());

  std::vector<AnsiString> log;
  TSample::loaded_log = &log;
  binary.SetPosition(0);
  TOwnedPtr<TComponent> read(binary.ReadComponent(nullptr));
  TSample::loaded_log = nullptr;

  auto* root = dynamic_cast<TSample*>(read.get());
  ASSERT_NE(root, nullptr);
  ExpectSameState(original.get(), root);
  ASSERT_EQ(root->ComponentCount(), 2);
  auto* child = dynamic_cast<TSample*>(root->Components(0));
  ASSERT_NE(child, nullptr);
  for (int i = 0; i < 2; ++i)
    ExpectSameState(static_cast<TSample*>(original->Components(i)), static_cast<TSample*>(root->Components(i)));
  // References point into the new tree, events at the new root's handler.
  EXPECT_EQ(root->Buddy, child);
  EXPECT_EQ(child->Buddy, root);
  child->OnPing(child);
  EXPECT_EQ(root->pings, 1);
  EXPECT_EQ(log, (std::vector<AnsiString>{"Root", "Child", "Last"}));
  EXPECT_FALSE(root->ComponentState().Contains(csLoading));
  EXPECT_FALSE(child->ComponentState().Contains(csReading));

  // The same bytes survive a trip through the text form.
  const AnsiString bytes = Bytes(binary);
  TMemoryStream again;
  FromText(ToText(binary), again);
  EXPECT_EQ(Bytes(again), bytes);
}

TEST(FilerTest, CopyValueReproducesEveryValue) {
  TOwnedPtr<TSample> tree(MakeTree());
  TMemoryStream source, copy;
  source.WriteComponent(tree.get());
  source.SetPosition(0);
  {
    // Buffers of 64 bytes are smaller than the 300 character caption of Child, so that value is
    // copied across buffer boundaries. The inner scope makes the writer hand over its last bytes
    // before the streams are compared.
    TReader reader(&source, 64);
    TWriter writer(&copy, 64);
    reader.ReadSignature();
    writer.WriteSignature();
    CopyObject(reader, writer);
  }
  EXPECT_EQ(Bytes(copy), Bytes(source));
}

TEST(FilerTest, DefaultsAreLeftOutAndReadOnlyOrdinalsNeverWritten) {
  Register();
  TOwnedPtr<TSample> plain(new TSample(nullptr));
  plain->SetName("Plain");
  TMemoryStream binary;
  binary.WriteComponent(plain.get());
  // Traits and Lines declare no default and are written even when empty. Ratio and Caption declare
  // none either, yet zero and the empty string are left out.
  EXPECT_EQ(ToText(binary),
            "object Plain: TSample\r\n"
            "  Traits = []\r\n"
            "  Lines = <>\r\n"
            "end\r\n");
}

TEST(FilerTest, DescendentWritesOnlyWhatDiffersFromItsAncestor) {
  TOwnedPtr<TSample> ancestor(MakeTree());
  TOwnedPtr<TSample> descendant(MakeTree());
  descendant->Count = 1;
  static_cast<TSample*>(descendant->Components(0))->Caption = "changed";
  TMemoryStream binary;
  binary.WriteDescendent(descendant.get(), ancestor.get());
  EXPECT_EQ(ToText(binary),
            "inherited Root: TSample\r\n"
            "  Count = 1\r\n"
            "  inherited Child: TSample\r\n"
            "    Caption = 'changed'\r\n"
            "  end\r\n"
            "  inherited Last: TSample\r\n"
            "  end\r\n"
            "end\r\n");

  // Reading the difference over a copy of the ancestor gives the descendant.
  TOwnedPtr<TSample> target(MakeTree());
  binary.SetPosition(0);
  binary.ReadComponent(target.get());
  EXPECT_EQ(target->Count, 1);
  EXPECT_EQ(static_cast<TSample*>(target->Components(0))->Caption, "changed");
  EXPECT_EQ(target->Pen()->Style, "dash");
}

// A component that lives under a parent as well as an owner.
class TPart : public TComponent {
  // The reader passes the parent through SetParentComponent, and this class only remembers it. The
  // pointer owns nothing; the owner given to the constructor decides the lifetime.
  ZERVA_CLASS(TPart, TComponent)
  explicit TPart(TComponent* owner) : TComponent(owner) {}
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent; }
  void SetParentComponent(TComponent* value) override { parent = value; }
  TComponent* parent = nullptr;
};
ZERVA_PUBLISHED(TPart)

TEST(FilerTest, ClassesTheStreamNamesMustBeRegisteredComponents) {
  Register();
  const char* cases[] = {
      "object X: TNoSuchClass\r\nend\r\n",
      "object X: TPen\r\nend\r\n",  // registered, but not a component
      "object Root: TSample\r\n  object C: TNoSuchClass\r\n  end\r\nend\r\n",
  };
  for (const char* text : cases) {
    TMemoryStream binary;
    FromText(text, binary);
    EXPECT_THROW(binary.ReadComponent(nullptr), EClassNotFound) << text;
  }
  // A child that fails after it was made is freed; the caller's root stays.
  TMemoryStream binary;
  // shPurple is no TShade value, so the failure comes when C already exists and is owned by the
  // root. A count of 0 afterwards shows that it was removed as well.
  FromText("object Root: TSample\r\n  object C: TSample\r\n    Shade = shPurple\r\n  end\r\nend\r\n", binary);
  TOwnedPtr<TSample> root(new TSample(nullptr));
  EXPECT_THROW(binary.ReadComponent(root.get()), EReadError);
  EXPECT_EQ(root->ComponentCount(), 0);

  // A reference to a component of the wrong class.
  RegisterClass(TPart::StaticClass());
  // Buddy is a TSample pointer and P a TPart. The name resolves, so the class test has to refuse
  // it before the pointer is stored.
  FromText("object Root: TSample\r\n  Buddy = P\r\n  object P: TPart\r\n  end\r\nend\r\n", binary);
  EXPECT_THROW(binary.ReadComponent(nullptr), EReadError);
}

TEST(FilerTest, AClassCheckRefusesAComponentBeforeItIsMade) {
  Register();
  TMemoryStream binary;
  FromText("object Root: TSample\r\n  object C: TSample\r\n  end\r\nend\r\n", binary);
  binary.SetPosition(4);  // past the signature
  TSample owner(nullptr);
  std::vector<AnsiString> asked;
  {
    TReader reader(&binary, 64);
    reader.SetOwner(&owner);
    const TReader::TClassCheck refuse = [&](const AnsiString& name) {
      asked.push_back(name);
      throw EReadError("refused");
    };
    EXPECT_THROW(reader.ReadComponent(nullptr, refuse), EReadError);
  }
  EXPECT_EQ(asked, std::vector<AnsiString>{"TSample"});
  EXPECT_EQ(owner.ComponentCount(), 0);

  // Accepted: the component is read; its children are not asked about.
  binary.SetPosition(4);
  asked.clear();
  TReader reader(&binary, 64);
  reader.SetOwner(&owner);
  // The owner is declared before this reader and so outlives it; it also frees the component read
  // here, which the test must not free.
  TComponent* read = reader.ReadComponent(nullptr, [&](const AnsiString& name) { asked.push_back(name); });
  EXPECT_EQ(read->Owner(), &owner);
  EXPECT_EQ(asked, std::vector<AnsiString>{"TSample"});
}

TEST(FilerTest, ChildrenAreBuiltFirstThenGivenTheirParentAndProperties) {
  Register();
  RegisterClass(TPart::StaticClass());
  TMemoryStream binary;
  FromText("object Root: TSample\r\n  object Part: TPart\r\n    Tag = 3\r\n  end\r\nend\r\n", binary);
  TOwnedPtr<TComponent> root(binary.ReadComponent(nullptr));
  auto* part = dynamic_cast<TPart*>(root->FindComponent("Part"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->parent, root.get());
  EXPECT_EQ(part->Tag(), 3);
  EXPECT_EQ(part->Owner(), root.get());
}

TEST(FilerTest, UnknownPropertiesStopTheReadUnlessTheErrorIsHandled) {
  Register();
  TMemoryStream binary;
  FromText(
      "object Root: TSample\r\n"
      "  Bogus = (1 'two' [a])\r\n"
      "  Pen.Nothing = 1\r\n"
      "  Count = 7\r\n"
      "end\r\n",
      binary);
  {
    TOwnedPtr<TSample> root(new TSample(nullptr));
    TReader reader(&binary, 4096);
    try {
      reader.ReadRootComponent(root.get());
      FAIL();
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, "Property Bogus does not exist");
    }
  }
  binary.SetPosition(0);
  TOwnedPtr<TSample> root(new TSample(nullptr));
  std::vector<AnsiString> ignored;
  TReader reader(&binary, 4096);
  // Setting handled makes the reader skip the bad value and go on. The list under Bogus has to be
  // skipped whole, or its leftovers would be taken for the next property and Count would not reach
  // 7.
  reader.OnError = [&](TReader*, const AnsiString& message, bool& handled) {
    ignored.push_back(message);
    handled = true;
  };
  reader.ReadRootComponent(root.get());
  EXPECT_EQ(root->Count, 7);
  EXPECT_EQ(ignored, (std::vector<AnsiString>{"Property Bogus does not exist", "Property Pen.Nothing does not exist"}));
}

TEST(FilerTest, BadValuesRaiseReadErrors) {
  Register();
  const char* cases[] = {
      "  Shade = shPurple\r\n",       // unknown enumeration identifier
      "  Traits = [trBold, trNone]\r\n",
      "  Count = 'text'\r\n",
      "  Color = clMauve\r\n",        // integer identifier not registered
      "  Buddy = 12\r\n",
      "  OnPing = NoSuchHandler\r\n",
      "  Lines = 3\r\n",
      "  Pen = <>\r\n",               // a collection value for a plain object
      "  Blob = 'not binary'\r\n",
      "  Letter = 'two'\r\n",
  };
  // Each value is well formed as text, so FromText accepts it and the failure comes from the
  // reader, when it matches the value to the property. A fresh root per line keeps the cases
  // apart.
  for (const char* line : cases) {
    TMemoryStream binary;
    FromText(AnsiString("object Root: TSample\r\n") + line + "end\r\n", binary);
    TOwnedPtr<TSample> root(new TSample(nullptr));
    EXPECT_THROW(binary.ReadComponent(root.get()), EReadError) << line;
  }
}

TEST(FilerTest, IntegerConstantsTravelByName) {
  Register();
  int value = 0;
  // Names match without regard to case. An empty function, as for plain int below, means that the
  // type has no registered names.
  EXPECT_TRUE(FindIdentToInt(ColorType())("CLWHITE", value));
  EXPECT_EQ(value, 0xFFFFFF);
  AnsiString name;
  EXPECT_FALSE(FindIntToIdent(ColorType())(0x123, name));
  EXPECT_FALSE(FindIdentToInt(TypeInfo<int>()));

  TOwnedPtr<TSample> root(new TSample(nullptr));
  root->SetName("R");
  root->Color = 0x123;  // no name: written as a number
  TMemoryStream binary;
  binary.WriteComponent(root.get());
  EXPECT_NE(ToText(binary).find("Color = 291\r\n"), std::string::npos);
}

TEST(FilerTest, GlobalLoadingResolvesReferencesAcrossForms) {
  Register();
  TMemoryStream first, second;
  FromText("object Form1: TSample\r\n  Buddy = Form2.Target\r\nend\r\n", first);
  FromText("object Form2: TSample\r\n  object Target: TSample\r\n  end\r\nend\r\n", second);
  std::vector<AnsiString> log;
  TSample::loaded_log = &log;
  BeginGlobalLoading();
  TOwnedPtr<TComponent> form1(first.ReadComponent(nullptr));
  TOwnedPtr<TComponent> form2(second.ReadComponent(nullptr));
  // Form1 names a component of a form not read yet, so inside the bracket both the reference and
  // the Loaded calls wait until NotifyGlobalLoading.
  EXPECT_TRUE(log.empty());
  NotifyGlobalLoading();
  EndGlobalLoading();
  TSample::loaded_log = nullptr;
  EXPECT_EQ(static_cast<TSample*>(form1.get())->Buddy, form2->FindComponent("Target"));
  EXPECT_EQ(log, (std::vector<AnsiString>{"Form1", "Form2", "Target"}));

  // Outside global loading an unresolved reference stays nil.
  first.SetPosition(0);
  // Form2 is still alive here, but its loading is over, and the reference is not looked up in it.
  TOwnedPtr<TComponent> alone(first.ReadComponent(nullptr));
  EXPECT_EQ(static_cast<TSample*>(alone.get())->Buddy, nullptr);
}

// A collection given twice: the second reading frees the items of the first,
// whose references are still to be set, in a form of its own and across
// forms alike.
TEST(FilerTest, ACollectionReadAgainDropsTheReferencesOfItsFirstItems) {
  Register();
  const struct {
    const char* name;
    const char* second;  // the second Lines
    int count;
  } cases[] = {{"Emptied", "<>", 0}, {"Refilled", "<\r\n    item\r\n      Caption = 'b'\r\n    end>", 1}};
  for (const auto& c : cases) {
    for (bool global : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (global ? " across forms" : ""));
      const AnsiString target = global ? "Form2.Target" : "Target";
      TMemoryStream first, second;
      // Target comes after both Lines, so the reference of the first item is still pending when
      // the second Lines frees that item.
      FromText("object Form1: TSample\r\n  Lines = <\r\n    item\r\n      Partner = " + target +
                   "\r\n    end>\r\n  Lines = " + c.second + "\r\n  object Target: TSample\r\n  end\r\nend\r\n",
               first);
      FromText("object Form2: TSample\r\n  object Target: TSample\r\n  end\r\nend\r\n", second);
      if (global) BeginGlobalLoading();
      TOwnedPtr<TSample> form1(static_cast<TSample*>(first.ReadComponent(nullptr)));
      TOwnedPtr<TComponent> form2(second.ReadComponent(nullptr));
      if (global) {
        NotifyGlobalLoading();
        EndGlobalLoading();
      }
      ASSERT_EQ(form1->Lines()->Count(), c.count);
      if (c.count) {
        // The new item may lie at the address of the freed one and must not be given its
        // reference.
        EXPECT_EQ(static_cast<TLine*>(form1->Lines()->Items(0))->Partner, nullptr);
      }
    }
  }
}

// A reader reads into the bracket open when it reads, whichever was open when
// it was made, and never touches a bracket that ended, not even as objects
// go while it lives.
TEST(FilerTest, AReaderReadsIntoTheBracketOpenWhenItReads) {
  Register();
  {
    TMemoryStream stream;
    BeginGlobalLoading();
    TReader reader(&stream, 64);
    NotifyGlobalLoading();
    EndGlobalLoading();
    (new TComponent(nullptr))->Free();
  }
  enum Step { Begin, End, Make };
  const struct {
    const char* name;
    std::vector<Step> steps;  // before the reader reads Form1
  } cases[] = {
      {"MadeInAnEndedBracket", {Begin, Make, End}},
      {"MadeInAnEndedBracketReadingInTheNext", {Begin, Make, End, Begin}},
      {"MadeOutsideReadingInABracket", {Make, Begin}},
      {"MadeInTheOuterReadingInTheInner", {Begin, Make, Begin}},
      {"MadeInTheInnerReadingInTheOuter", {Begin, Begin, Make, End}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream first, second;
    FromText("object Form1: TSample\r\n  Buddy = Form2.Target\r\nend\r\n", first);
    FromText("object Form2: TSample\r\n  object Target: TSample\r\n  end\r\nend\r\n", second);
    std::vector<AnsiString> log;
    TSample::loaded_log = &log;
    int open = 0;
    std::unique_ptr<TReader> reader;
    for (Step step : c.steps) {
      if (step == Begin) BeginGlobalLoading();
      if (step == End) EndGlobalLoading();
      if (step == Make) reader = std::make_unique<TReader>(&first, 64);
      // Counts the brackets open after each step. For Begin, Begin, Make, End it goes 1, 2, 2, 1,
      // so the reader made in the inner bracket reads in the outer one.
      open += step == Begin ? 1 : step == End ? -1 : 0;
    }
    const bool in_bracket = open > 0;
    TOwnedPtr<TSample> form1(static_cast<TSample*>(reader->ReadRootComponent(nullptr)));
    EXPECT_EQ(log.size(), in_bracket ? 0u : 1u);
    TOwnedPtr<TComponent> form2(second.ReadComponent(nullptr));
    // Closes what the steps left open, innermost first, since a bracket left over would hold back
    // the loading of later tests.
    for (; open; --open) {
      NotifyGlobalLoading();
      EndGlobalLoading();
    }
    TSample::loaded_log = nullptr;
    EXPECT_EQ(log, (std::vector<AnsiString>{"Form1", "Form2", "Target"}));
    EXPECT_EQ(form1->Buddy, in_bracket ? form2->FindComponent("Target") : nullptr);
    // Objects that go while the reader lives, its brackets ended.
    form2.reset();
    (new TComponent(nullptr))->Free();
  }
}

TEST(FilerTest, IntegersAndStringsTakeTheSmallestTag) {
  struct Case {
    int64_t value;
    AnsiString bytes;
  };
  // Each row sits at the edge of a size. 127 fits one signed byte, 128 needs two. -32769 is one
  // below the 16-bit range and is stored low byte first as FF 7F FF FF, and 2 to the power 31 is
  // one above the 32-bit range.
  const Case cases[] = {
      {-128, AnsiString("\x02\x80", 2)},
      {127, AnsiString("\x02\x7F", 2)},
      {128, AnsiString("\x03\x80\x00", 3)},
      {-32769, AnsiString("\x04\xFF\x7F\xFF\xFF", 5)},
      {int64_t{1} << 31, AnsiString("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
  };
  for (const Case& c : cases) {
    TMemoryStream out;
    {
      TWriter writer(&out, 16);
      writer.WriteInteger(c.value);
    }
    EXPECT_EQ(Bytes(out), c.bytes) << c.value;
    out.SetPosition(0);
    TReader reader(&out, 16);
    EXPECT_EQ(reader.ReadInt64(), c.value);
  }
  TMemoryStream out;
  {
    TWriter writer(&out, 16);
    writer.WriteString(AnsiString(255, 'a'));
    writer.WriteString(AnsiString(256, 'b'));
    EXPECT_THROW(writer.WriteStr(AnsiString(256, 'c')), EWriteError);
  }
  const AnsiString bytes = Bytes(out);
  EXPECT_EQ(bytes.substr(0, 2), AnsiString("\x06\xFF", 2));
  // The first string takes a tag, one length byte and 255 characters, so the second starts at 257.
  // Its length needs more than a byte and is held in four, 00 01 00 00 for 256. WriteStr has only
  // the one-byte form and therefore throws.
  EXPECT_EQ(bytes.substr(257, 5), AnsiString("\x0C\x00\x01\x00\x00", 5));
}

TEST(FilerTest, ReaderGivesBackWhatItReadAhead) {
  TMemoryStream out;
  {
    TWriter writer(&out, 4096);
    writer.WriteInteger(5);
    writer.WriteString("tail");
  }
  out.SetPosition(0);
  {
    TReader reader(&out, 4096);
    EXPECT_EQ(reader.ReadInteger(), 5);
    // The buffer has taken in all 8 bytes, but the position counts only the 2 consumed. Destroying
    // the reader moves the stream back to that point, so other code can go on from there.
    EXPECT_EQ(reader.Position(), 2);
  }
  EXPECT_EQ(out.Position(), 2);
}

TEST(FilerTest, ExtendedFloatsConvertExactlyWherePossible) {
  const double values[] = {0.0, -0.0, 1.5, 0.1, 1e300, 4.9e-324, -2.2250738585072014e-308};
  for (double v : values) {
    uint8_t bytes[10];
    DoubleToExtended(v, bytes);
    EXPECT_EQ(ExtendedToDouble(bytes), v);
    // -0.0 == 0.0 holds, so the sign needs its own test.
    EXPECT_EQ(std::signbit(ExtendedToDouble(bytes)), std::signbit(v));
  }
  uint8_t one[10];
  DoubleToExtended(1.0, one);
  // In the 80-bit format 1.0 has its leading mantissa bit stored, the 0x80, and the exponent bias
  // 16383, 0x3FFF, in the last two bytes, low byte first.
  EXPECT_EQ(AnsiString(reinterpret_cast<char*>(one), 10), AnsiString("\0\0\0\0\0\0\0\x80\xFF\x3F", 10));
}

}  // namespace
