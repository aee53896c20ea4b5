#include "platform/controls/application.h"

ZERVA_PUBLISHED(TApplication)

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* owner) : TComponent(owner), handle_(NewWindowHandle()) {}
