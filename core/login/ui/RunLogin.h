// The start-up's log-in step: runs the log-in window on the data module and answers whether the
// program goes on (OK) or ends (Cancel, or a verification that refused the data).
#pragma once

class TData;

bool RunLogin(TData& data);
