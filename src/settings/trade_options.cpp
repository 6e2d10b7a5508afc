#include "settings/trade_options.h"

TradeOptionsRecord TradeOptions;
