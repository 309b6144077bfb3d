#include "app/main/CTarnelApp.h"

wxIMPLEMENT_APP(tarnel::CTarnelApp);
