#pragma once

// The general utilities in one include.
#include "orb_utils/utils/ascii.hpp"
#include "orb_utils/utils/collection_extensions.hpp"
#include "orb_utils/utils/container_tools.hpp"
#include "orb_utils/utils/enum_info.hpp"
#include "orb_utils/utils/extension_format.hpp"
#include "orb_utils/utils/flag_utils.hpp"
#include "orb_utils/utils/gizmos_util.hpp"
#include "orb_utils/utils/none.hpp"
#include "orb_utils/utils/random_provider.hpp"
#include "orb_utils/utils/range.hpp"
#include "orb_utils/utils/shuffle.hpp"
#include "orb_utils/utils/string_extension.hpp"
#include "orb_utils/utils/weight_utils.hpp"
