#pragma once

#include "shared/widgets/file_page.h"

// The product export and import screens are framed as every file screen is.
using ProductFilePage = FilePage;
