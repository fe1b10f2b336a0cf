/*
 * Loads the shared genecos library once per driver and looks up its generic builders by name into
 * the public function-pointer fields. Each lookup stands alone, so a missing name leaves only that
 * field null, and an unloaded library leaves them all null.
 */
#include "ICCard.h"

ICCard::ICCard() : genecos_(std::make_unique<platform::DynamicLibrary>("genecos.dll"))
{
    if (!genecos_->IsLoaded())
        return;
    const auto& lib = *genecos_;
    Get_Rand = lib.Function<Get_RandFn>("Get_Rand");
    Veri_PIN = lib.Function<Veri_PINFn>("Veri_PIN");
    Ex_Auth = lib.Function<Ex_AuthFn>("Ex_Auth");
    Inter_Auth = lib.Function<Inter_AuthFn>("Inter_Auth");
    Select_File = lib.Function<Select_FileFn>("Select_File");
    Read_Bina = lib.Function<Read_BinaFn>("Read_Bina");
    Update_Bina = lib.Function<Update_BinaFn>("Update_Bina");
    Read_Rec = lib.Function<Read_RecFn>("Read_Rec");
    Update_Rec = lib.Function<Update_RecFn>("Update_Rec");
    Card_Block = lib.Function<Card_BlockFn>("Card_Block");
    App_Block = lib.Function<App_BlockFn>("App_Block");
    Change_PIN = lib.Function<Change_PINFn>("Change_PIN");
    Reload_PIN = lib.Function<Reload_PINFn>("Reload_PIN");
    Init_Load = lib.Function<Init_LoadFn>("Init_Load");
    Credit_Load = lib.Function<Credit_LoadFn>("Credit_Load");
    Init_Purchase = lib.Function<Init_PurchaseFn>("Init_Purchase");
    Debit_Purchase = lib.Function<Debit_PurchaseFn>("Debit_Purchase");
    Get_Balance = lib.Function<Get_BalanceFn>("Get_Balance");
    Get_StartDay = lib.Function<Get_StartDayFn>("Get_StartDay");
}

// The genecos library is freed here, after a derived driver's destructor has run and released that
// driver's own libraries.
ICCard::~ICCard() = default;
