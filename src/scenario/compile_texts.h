// The compiler's and loader's own texts (namespace sce_text), kept in UTF-8 in
// core/system_texts.txt and built into CP932. "Head"/"tail"/"mid" pieces stand before, after and
// between a name, token or number.
#pragma once
#include "core/system_texts.h"
