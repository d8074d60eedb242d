// Empty manager components that start-up hangs on the root object.
#pragma once

#include "platform/core/Component.h"

class PanelManager : public platform::Component {};
class DialogManager : public platform::Component {};
class MusicManager : public platform::Component {};
