#pragma once

#include "render/Surface.h"
