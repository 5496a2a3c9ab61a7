// platform/platform.hpp: our own stand-ins for the platform the system was written for.
#pragma once

#include "platform/edit.hpp"
#include "platform/os.hpp"
#include "platform/recio.hpp"
#include "platform/window.hpp"
