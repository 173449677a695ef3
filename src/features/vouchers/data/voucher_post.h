#pragma once

#include "core/sync/direct_post.h"

// The voucher workflow's names for the shared direct post.
using VoucherPostAnswer = DirectPostAnswer;
using VoucherPost = DirectPost;
