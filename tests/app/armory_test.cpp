// The armory: purchases that the money allows and nothing else, looks saved with the player data
// (old files without them load), the window from the main menu and the worn look on the knight.
#include <gtest/gtest.h>

#include "app/level_screens_fixture.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "game/screens/armory/armory.hpp"
#include "game/screens/armory/armory_window.hpp"
#include "game/screens/menus/menus.hpp"
#include "simple_ui/selectables/custom_button.hpp"

namespace screens_test {
namespace {

using namespace runtime::game::armory;
using namespace runtime::game::ui::windows;

class ArmoryTest : public LevelScreensTest {
 public:
  void SetMoney(int32_t money) {
    auto data = Data()->GetData();
    data.Money = money;
    Data()->Save(data);
  }
  std::shared_ptr<IArmoryService> Armory() { return std::make_shared<ArmoryService>(Data()); }
};

TEST_F(ArmoryTest, APurchaseTheMoneyDoesNotCoverIsRefusedAndCostsNothing) {
  struct Case {
    const char* id;
    int32_t money;
    EPurchase result;
    int32_t moneyAfter;
  } cases[] = {{"shield_crimson", 899, EPurchase::TooLittleMoney, 899},
               {"shield_crimson", -5, EPurchase::TooLittleMoney, -5},
               {"sword_obsidian", 1499, EPurchase::TooLittleMoney, 1499},
               {"no_such_look", 5000, EPurchase::UnknownLook, 5000},
               {"shield_blue", 5000, EPurchase::AlreadyOwned, 5000},  // the knight's own
               {"shield_crimson", 900, EPurchase::Bought, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.money));
    SetMoney(c.money);
    auto armory = Armory();
    EXPECT_EQ(armory->Buy(c.id), c.result);
    EXPECT_EQ(Data()->GetData().Money, c.moneyAfter);
    EXPECT_EQ(armory->Owns(c.id), c.result == EPurchase::Bought || c.result == EPurchase::AlreadyOwned);
  }
  // Bought once: a second purchase spends nothing; a look not owned can't be worn.
  SetMoney(5000);
  EXPECT_EQ(Armory()->Buy("shield_crimson"), EPurchase::AlreadyOwned);
  EXPECT_EQ(Data()->GetData().Money, 5000);
  EXPECT_FALSE(Armory()->Wear("sword_azure"));
  EXPECT_EQ(&Armory()->Worn(EArmoryPart::Sword), FindLook("sword_steel"));
}

// The cheapest look of each part is within reach after two levels, the dearest after three.
TEST_F(ArmoryTest, PricesFitTwoOrThreeLevelsOfPay) {
  const int32_t start = PlayerData{}.Money, leastPay = 300, mostPay = 599;
  for (EArmoryPart part : {EArmoryPart::Shield, EArmoryPart::Sword}) {
    int bought = 0;
    int32_t cheapest = INT32_MAX;
    for (const ArmoryLook& look : ARMORY_LOOKS)
      if (look.Part == part && look.Price > 0) {
        ++bought;
        cheapest = std::min(cheapest, look.Price);
        EXPECT_LE(look.Price, start + 3 * leastPay + 600) << look.Id;
      }
    EXPECT_GE(bought, 3);
    EXPECT_LE(cheapest, start + 2 * leastPay);
    EXPECT_GT(cheapest, start + mostPay) << "not free after one level";
  }
}

TEST_F(ArmoryTest, OldRecordsWithoutLooksLoadAndStayAsTheyWere) {
  WriteRecord(R"({"Level":5,"Money":1234})");
  EXPECT_EQ(Data()->GetData().Level, app::EScene::Level_03);
  EXPECT_EQ(Data()->GetData().Money, 1234);
  EXPECT_FALSE(Data()->GetData().Armory.has_value());
  EXPECT_EQ(&Armory()->Worn(EArmoryPart::Shield), FindLook("shield_blue"));
  Data()->Save(Data()->GetData());
  EXPECT_EQ(RecordOnDisk(), R"({"Level":5,"Money":1234})") << "no look bought: the file keeps its form";
}

TEST_F(ArmoryTest, BoughtAndWornLooksSurviveARestart) {
  SetMoney(2000);
  ASSERT_EQ(Armory()->Buy("sword_bronze"), EPurchase::Bought);
  ASSERT_TRUE(Armory()->Wear("sword_bronze"));
  MakeEngine();
  EXPECT_EQ(Data()->GetData().Money, 1100);
  EXPECT_TRUE(Armory()->Owns("sword_bronze"));
  EXPECT_EQ(&Armory()->Worn(EArmoryPart::Sword), FindLook("sword_bronze"));
  // A stored look of the wrong part, or unknown, wears the knight's own.
  WriteRecord(R"({"Level":3,"Money":0,"Armory":{"Owned":["sword_bronze"],"Shield":"sword_bronze","Sword":"x"}})");
  MakeEngine();
  EXPECT_EQ(&Armory()->Worn(EArmoryPart::Shield), FindLook("shield_blue"));
  EXPECT_EQ(&Armory()->Worn(EArmoryPart::Sword), FindLook("sword_steel"));
}

// From the main menu: a look bought and worn in the window is on the knight in the next level.
TEST_F(ArmoryTest, TheWindowBuysAndTheKnightWearsIt) {
  Project();
  SetMoney(1000);
  _engine->scenes().loadScene("SplashScene");
  ASSERT_TRUE(FinishChange());
  Manager()->LoadScene(app::EScene::MainMenu);
  ASSERT_TRUE(FinishChange());
  context = di::SceneContext::find("[MENU CONTEXT]");
  ASSERT_NE(context, nullptr);
  Click(View<MainMenuView>()->Armory);
  ASSERT_EQ(Top(), "Armory");
  ArmoryView* v = View<ArmoryView>();
  EXPECT_EQ(v->Money->text(), "<b>MONEY 1000</b>");
  EXPECT_EQ(v->ItemStates[0]->text(), "<b>BLUE  WORN</b>");
  EXPECT_EQ(v->ItemStates[2]->text(), "<b>EMERALD  1200</b>");
  Click(v->Items[2]);  // too dear: nothing changes
  EXPECT_EQ(v->Money->text(), "<b>MONEY 1000</b>");
  Click(v->Items[1]);
  EXPECT_EQ(v->Money->text(), "<b>MONEY 100</b>");
  EXPECT_EQ(v->ItemStates[1]->text(), "<b>CRIMSON  WORN</b>");
  EXPECT_EQ(v->ItemStates[0]->text(), "<b>BLUE  OWNED</b>");
  EXPECT_EQ(v->ShieldPreview->color, FindLook("shield_crimson")->Tint);
  Click(View<MainMenuView>()->PlayGame);  // under the window: nothing
  EXPECT_FALSE(Manager()->IsLoading());
  Click(v->Close);
  EXPECT_EQ(Top(), "MainMenu");
  Click(View<MainMenuView>()->PlayGame);
  ASSERT_TRUE(FinishChange());
  Rebind();
  Frames(2);
  engine::Transform* board = KnightView()->Shield()->find("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->object().getComponent<engine::render::MeshRenderer>()->color, FindLook("shield_crimson")->Tint);
  EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace screens_test
