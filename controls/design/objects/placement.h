#pragma once

#include "util/twips.h"

// The definition controls place their widgets in twips through util's helper.
namespace TessaryCDCon::Placement {

using TessaryUtil::Twips::place;
using TessaryUtil::Twips::setHeight;
using TessaryUtil::Twips::setWidth;
using TessaryUtil::Twips::twipsOf;

}  // namespace TessaryCDCon::Placement
