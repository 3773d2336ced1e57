#pragma once
// The stream classes used by the graphics file code.
#include "framework/FileStream.h"
#include "framework/Stream.h"
