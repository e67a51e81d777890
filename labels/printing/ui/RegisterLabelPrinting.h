// Puts the main menu's "Print Item Labels" (report 5090) behind its menu entry.
#pragma once

void RegisterLabelPrinting();
