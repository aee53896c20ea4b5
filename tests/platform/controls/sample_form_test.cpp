// A form with every standard control, read from its stored text and
// painted: the picture must look like a plain desktop form. Set
// ZERVA_SAMPLE_FORM_PNG to a path to write it out for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/controls/bit_btn.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/form_image.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/list_box.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/window_system.h"

namespace {

// Stored text of the form, parsed by CreateFromText. The test finds rchHeader, imgLogo, edtName,
// btnOk and lstFields by these names, and its pixel checks rest on these bounds, so moving or
// renaming a control means changing the checks too. A child's Left and Top count from its parent:
// imgLogo at 4,4 lies inside scbParts, not in the form's corner.
const char* const kSampleForm = R"(object SampleForm: TForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Sample form'
  ClientHeight = 470
  ClientWidth = 640
  Menu = Menu
  object Menu: TMainMenu
    object mnuFile: TMenuItem
      Caption = '&File'
    end
    object mnuEdit: TMenuItem
      Caption = '&Edit'
    end
    object mnuView: TMenuItem
      Caption = '&View'
    end
    object mnuHelp: TMenuItem
      Caption = '&Help'
    end
  end
  object Tools: TToolBar
    Height = 28
    ShowCaptions = True
    ButtonWidth = 50
    object tbNew: TToolButton
      Left = 0
      Caption = 'New'
    end
    object tbOpen: TToolButton
      Left = 60
      Caption = 'Open'
    end
    object tbSep: TToolButton
      Left = 120
      Style = tbsDivider
    end
    object tbBold: TToolButton
      Left = 130
      Caption = 'Bold'
      Style = tbsCheck
      Down = True
    end
  end
  object lblName: TLabel
    Left = 12
    Top = 42
    Caption = 'Name:'
  end
  object edtName: TEdit
    Left = 80
    Top = 38
    Width = 160
    Height = 21
    Text = 'Regional sales'
  end
  object lblMask: TLabel
    Left = 12
    Top = 70
    Caption = 'Code:'
  end
  object edtMask: TMaskEdit
    Left = 80
    Top = 66
    Width = 80
    Height = 21
    EditMask = '999;1;_'
    Text = '042'
  end
  object udCount: TUpDown
    Left = 160
    Top = 66
    Width = 17
    Height = 21
    Max = 999
    Position = 42
  end
  object cbRegion: TComboBox
    Left = 80
    Top = 94
    Width = 160
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'North'
      'South'
      'East'
      'West')
    ItemIndex = 1
  end
  object chkTotals: TCheckBox
    Left = 12
    Top = 124
    Width = 120
    Height = 17
    Caption = 'Show totals'
    Checked = True
  end
  object chkGrand: TCheckBox
    Left = 130
    Top = 124
    Width = 120
    Height = 17
    Caption = 'Grand totals'
  end
  object grpOrder: TGroupBox
    Left = 12
    Top = 148
    Width = 228
    Height = 72
    Caption = 'Sort order'
    object rbAsc: TRadioButton
      Left = 10
      Top = 20
      Width = 150
      Height = 17
      Caption = 'Ascending'
      Checked = True
    end
    object rbDesc: TRadioButton
      Left = 10
      Top = 42
      Width = 150
      Height = 17
      Caption = 'Descending'
    end
  end
  object lstFields: TListBox
    Left = 12
    Top = 228
    Width = 110
    Height = 100
    Items.Strings = (
      'Region'
      'Product'
      'Salesman'
      'Year'
      'Quarter'
      'Month'
      'Amount'
      'Quantity')
  end
  object clbFacts: TCheckListBox
    Left = 130
    Top = 228
    Width = 110
    Height = 100
    Items.Strings = (
      'Sum'
      'Count'
      'Average'
      'Minimum')
  end
  object sbHorz: TScrollBar
    Left = 12
    Top = 336
    Width = 228
    Height = 17
    Max = 100
    PageSize = 20
    Position = 30
  end
  object Pages: TPageControl
    Left = 256
    Top = 38
    Width = 372
    Height = 200
    object tabGeneral: TTabSheet
      Caption = 'General'
      object memNotes: TMemo
        Left = 6
        Top = 6
        Width = 200
        Height = 80
        Lines.Strings = (
          'Notes for the report:'
          'totals by region'
          'and by quarter.')
      end
      object bvlLine: TBevel
        Left = 6
        Top = 94
        Width = 350
        Height = 2
        Shape = bsTopLine
      end
      object sbtLeft: TSpeedButton
        Left = 6
        Top = 104
        Width = 60
        Height = 24
        Caption = 'Left'
        GroupIndex = 1
        Down = True
      end
      object sbtRight: TSpeedButton
        Left = 68
        Top = 104
        Width = 60
        Height = 24
        Caption = 'Right'
        GroupIndex = 1
      end
      object pnlInfo: TPanel
        Left = 214
        Top = 6
        Width = 140
        Height = 80
        BevelOuter = bvLowered
        Caption = 'Panel'
      end
    end
    object tabLayout: TTabSheet
      Caption = 'Layout'
    end
    object tabHeader: TTabSheet
      Caption = 'Header'
    end
  end
  object rchHeader: TRichEdit
    Left = 256
    Top = 246
    Width = 372
    Height = 82
  end
  object scbParts: TScrollBox
    Left = 256
    Top = 336
    Width = 180
    Height = 60
    object imgLogo: TImage
      Left = 4
      Top = 4
      Width = 40
      Height = 40
    end
  end
  object btnOk: TButton
    Left = 392
    Top = 410
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
  object btnCancel: TBitBtn
    Left = 472
    Top = 410
    Width = 75
    Height = 25
    Kind = bkCancel
  end
  object btnHelp: TButton
    Left = 552
    Top = 410
    Width = 75
    Height = 25
    Caption = 'Help'
    Enabled = False
  end
  object Status: TStatusBar
    Panels = <
      item
        Text = 'Ready'
        Width = 200
      end
      item
        Text = '2,000 records'
        Width = 150
      end>
  end
end
)";

// Builds the form from its text, fills in what the text leaves empty (rich text and a picture),
// paints it with PaintFormImage and reads single pixels. The points are chosen on flat areas, so
// the checks do not depend on how glyphs are drawn.
TEST(SampleFormTest, EveryControlPaintsAsOnADesktop) {
  // The form is created without an owner, so the TOwnedPtr is what frees it.
  TOwnedPtr<TForm> form(CreateFromText<TForm>(nullptr, kSampleForm));
  auto* rich = dynamic_cast<TRichEdit*>(form->FindComponent("rchHeader"));
  ASSERT_NE(rich, nullptr);
  rich->Lines()->Add("Sales report 2026");
  rich->Lines()->Add("Totals by region and quarter");
  // SelectAll puts the start of the selection at 0; cutting the length to 17 then leaves just the
  // first line, as "Sales report 2026" has 17 characters. The style, size, colour and alignment
  // that follow apply to that selection.
  rich->SelectAll();
  rich->SetSelLength(17);
  rich->SelAttributes()->SetStyle({fsBold});
  rich->SelAttributes()->SetSize(12);
  rich->SelAttributes()->SetColor(clNavy);
  rich->Paragraph()->SetAlignment(taCenter);
  // Position 20 lies past the 17 characters and the line break of the first line, so the bullet
  // goes to the second paragraph.
  rich->SetSelStart(20);
  rich->Paragraph()->SetNumbering(nsBullet);
  auto* image = dynamic_cast<TImage*>(form->FindComponent("imgLogo"));
  TBitmap logo;
  logo.SetSize(32, 32);
  logo.Canvas()->Brush()->SetColor(clTeal);
  logo.Canvas()->FillRect(Rect(0, 0, 32, 32));
  logo.Canvas()->Brush()->SetColor(clYellow);
  // A box from 6 to 26 has its centre at 16,16, the point that is read back as yellow below.
  logo.Canvas()->Ellipse(6, 6, 26, 26);
  image->SetPicture(&logo);
  form->Show();

  std::shared_ptr<TPixelBuffer> picture = PaintFormImage(form.get());
  // The picture covers the whole form, frame and caption included, so it is compared with Width
  // and not with ClientWidth.
  ASSERT_EQ(picture->Width(), form->Width());
  // ClientOrigin is in screen coordinates. Less the form's Left and Top it becomes an offset into
  // the picture, whose 0,0 is the outer corner of the form.
  const TPoint client{form->ClientOrigin().x - form->Left(), form->ClientOrigin().y - form->Top()};
  // Reads the pixel at x,y of a control's client area, going from screen to picture coordinates in
  // the same way. The origin comes from the control itself, so a nested one such as imgLogo needs
  // no extra sums. The name must be that of a control found through the form.
  auto at = [&](const char* name, int x, int y) {
    auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
    const TPoint o = c->ClientOrigin();
    return picture->PixelColor(o.x - form->Left() + x, o.y - form->Top() + y);
  };
  // Bare form: x 250 lies between the left column of controls, which ends at 240, and the right
  // one, which starts at 256.
  EXPECT_EQ(picture->PixelColor(client.x + 250, client.y + 400), ColorToRGB(clBtnFace));
  // Half way along and 6 rows down is inside the caption bar; a shown form must be painted as the
  // active window.
  EXPECT_EQ(picture->PixelColor(picture->Width() / 2, 6), ColorToRGB(clActiveCaption));
  // x 150 of 160 is near the right end, beyond the short text.
  EXPECT_EQ(at("edtName", 150, 10), ColorToRGB(clWindow));
  // 70,20 on a 75 by 25 button is past the centred caption but still inside the edge.
  EXPECT_EQ(at("btnOk", 70, 20), ColorToRGB(clBtnFace));
  EXPECT_EQ(at("imgLogo", 16, 16), ColorToRGB(clYellow));
  // The stored text selects no item here, so the first row must have the window colour and not
  // that of a selection.
  EXPECT_EQ(at("lstFields", 50, 3), ColorToRGB(clWindow));

  if (const char* path = std::getenv("ZERVA_SAMPLE_FORM_PNG")) picture->SaveToPng(path);
  // Freed by hand, because at the end of the scope the form would be destroyed only after
  // headless::reset.
  form.reset();
  headless::reset();
}

}  // namespace
