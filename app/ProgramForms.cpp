/*
 * Calls the registration of the order, stock, customer and account forms, then the settings form,
 * in that fixed order.
 */
#include "app/ProgramForms.h"

#include "app/settings/Setting.h"
#include "orders/OrderForms.h"
#include "stock/StockForms.h"
#include "stock/accounts/AccountForms.h"
#include "stock/customers/CustomerForms.h"

namespace tavrin::app {

void RegisterProgramForms() {
    orders::RegisterOrderForms();
    stock::RegisterStockForms();
    stock::RegisterCustomerForms();
    stock::RegisterAccountForms();
    RegisterSettingsForm();
}

}  // namespace tavrin::app
