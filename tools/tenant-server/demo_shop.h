#pragma once

struct ServerTenant;

// The records of a small grocery and household shop, for a person trying the application: a few
// hundred products with Arabic and English names, barcodes, SKUs, prices, costs and stock in
// their categories, brands and units; a chart of accounts with its system accounts; customers
// and suppliers. Made the same way every time, from tables in this file.
class DemoShop
{
public:
    // Puts the shop's records into the tenant's store, each resource's changed one after another
    // over the month before seeding.
    static void seed(ServerTenant &tenant);
};
