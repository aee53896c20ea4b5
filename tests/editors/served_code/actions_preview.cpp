// Each action prints with the preview and presses some of its buttons, in
// the order given, then closes it: the pages (toolbar and menu), the zoom
// (its buttons, the scale typed with Enter, the scale list, the menu), the
// font size and shrink to fit (each prepares the pages again), the printer
// and page setup (each prepares them again), find, print at once and with
// the print dialog, Save As of each kind with its options, and Close.
#include "actions_preview.h"

#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/classes/held.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/win_const.h"
#include "platform/report/engine_controls.h"
#include "platform/report/page_setup.h"
#include "reporting/preview_form.h"
#include "reporting/preview_search.h"
#include "tests/editors/called_events/grid_points.h"

namespace served_code {
namespace previewing {
namespace {

using ZervaReporting::TZPreviewForm;
using Step = std::function<void(TZPreviewForm*)>;

void click(TControl* control) { headless::click(grid_points::middle_of(control)); }

template <class Button>
Step press(Button* TZPreviewForm::*button) {
  return [button](TZPreviewForm* p) { click(p->*button); };
}
// As the user chooses it: the handling of the form's command message.
Step choose(TMenuItem* TZPreviewForm::*item) {
  return [item](TZPreviewForm* p) {
    TMenuItem* chosen = p->*item;
    HandleWindowMessage(p, [chosen] { chosen->Click(); });
  };
}

// The scale typed into the scale box, then Enter.
void type_scale(TZPreviewForm* p) {
  // The user's focus move: the handling of a window message, which ends
  // quietly once what it serves went.
  const THeld<TZPreviewForm> preview(p);
  HandleWindowMessage(p->frScaleEdit, [p] { p->frScaleEdit->SetFocus(); });
  if (!preview) return;
  p->frScaleEdit->SetText("150%");
  headless::press_key(VK_RETURN);
}

// The scale box's button, then the list's 200% entry.
void scale_list(TZPreviewForm* p) {
  headless::set_popup_handler([](TComponent* menu, TPoint) -> TComponent* {
    TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Tag() == 200) return items->Items(i);
    return nullptr;
  });
  p->frScaleEdit->ButtonClick();
}

// The font size menu's largest size, as the user chooses it (the handling
// of the form's command message, as choose).
void largest_font(TZPreviewForm* p) {
  for (int i = 0; i < p->FontSize1->Count(); ++i)
    if (TMenuItem* chosen = p->FontSize1->Items(i); chosen->Tag() == 2)
      return HandleWindowMessage(p, [chosen] { chosen->Click(); });
}

// The page setup, confirmed.
void page_setup(TZPreviewForm* p) {
  headless::set_page_setup_handler([](PAGESETUPDLGA&, DEVMODEA&) { return true; });
  struct unset {
    ~unset() { headless::set_page_setup_handler(nullptr); }
  } unset_after;
  click(p->tbPageSetup);
}

// The user in the dialogs of the print: in the preview, each step while
// the preview stands; in its find, the text "a" from the first page; in
// Save As, a file of the row's own, as text the first time and as CSV the
// next (the options dialog of each comes up); any other dialog (the print
// dialog, the options of Save As) confirmed. The timer ticks as each
// dialog comes up.
void user(Scene& s, std::vector<Step> steps) {
  headless::set_modal_handler([scene = &s, steps](TWinControl* window) -> TModalResult {
    try {
      const THeld<TWinControl> shown(window);
      headless::advance_clock(Scene::kTimerInterval);
      if (!shown) return mrCancel;
      if (auto* preview = dynamic_cast<TZPreviewForm*>(window)) {
        const THeld<TZPreviewForm> standing(preview);
        for (const Step& step : steps) {
          if (!standing) break;
          step(preview);
        }
        return mrCancel;
      }
      if (auto* search = dynamic_cast<ZervaReporting::TfrmPreviewSearch*>(window))
        if (auto* text = dynamic_cast<TEdit*>(search->FindComponent("Edit1"))) text->SetText("a");
      return mrOk;
    } catch (...) {
      scene->escaped = WhatWasThrown(std::current_exception());
      throw;
    }
  });
  headless::set_dialog_handler([scene = &s, saved = 0](TCommonDialog* common) mutable {
    if (auto* files = dynamic_cast<TOpenDialog*>(common)) {
      ++saved;
      files->SetFileName(scene->temp_file(saved == 1 ? "txt" : "csv").c_str());
      files->SetFilterIndex(saved == 1 ? 1 : 2);
    }
    return true;
  });
}

// Prints with the preview, whose top and bottom margins leave room for a
// few lines a page: the report has pages to step through.
Action preview(const char* name, std::vector<Step> steps) {
  return {name, false, [](Scene& s) { s.print->Print(); },
          [steps = std::move(steps)](Scene& s) {
            ZervaReporting::TZervaReportPageSettings* page = s.print->get_page_settings();
            page->set_margin(0, 20000);
            page->set_margin(3, 2000);
            user(s, steps);
          },
          [](Scene& s) -> std::vector<const TObject*> {
            if (!s.alive(s.print)) return {};
            return {s.print, s.print->get_grid()};
          }};
}

}  // namespace
}  // namespace previewing

std::vector<Action> PreviewActions() {
  using namespace previewing;
  using P = TZPreviewForm;
  return {
      preview("preview_pages_and_zoom",
              {press(&P::tbLastPage), press(&P::tbPrevPage), press(&P::tbFirstPage), press(&P::tbNextPage),
               choose(&P::LastPage1), choose(&P::PreviousPage1), choose(&P::FirstPage1),
               choose(&P::NextPage1), press(&P::sbScalePlus), press(&P::sbScaleMinus),
               press(&P::sbOriginalSize), press(&P::sbFitWindow), press(&P::sbFitWidth), type_scale,
               scale_list, choose(&P::FitWindow1), choose(&P::FitWidth2), press(&P::sbClose)}),
      preview("preview_find_print_save", {press(&P::tbFind), press(&P::tbPrint), choose(&P::Print1),
                                          press(&P::tbSave), choose(&P::Save1), choose(&P::Close1)}),
      preview("preview_font_and_shrink", {press(&P::tbFontDown), press(&P::tbFontUp), largest_font,
                                          press(&P::tbShrinkToFit), choose(&P::ShrinkToFit1)}),
      preview("preview_setup", {press(&P::tbPrintSetup), page_setup}),
  };
}

}  // namespace served_code
