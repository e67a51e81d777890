// Puts the company window behind the Setup menu (at most one open at a time).
#pragma once

void RegisterCompanyForm();
