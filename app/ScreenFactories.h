#pragma once
// Wires the screens that lower layers open by factory (the hint dialog's pet, equipment
// and knapsack screens). Called once at start-up, and by the tests that open them.
void registerScreenFactories();
