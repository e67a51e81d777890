#pragma once

// Registers the repairs window among the till's windows: the client file's repair rows open it.
void RegisterRepairForm();
