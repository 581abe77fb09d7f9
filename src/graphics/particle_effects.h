// The weather effects. Not built yet: they load no parts and run no effect.
#pragma once
class ParticleEffects {
 public:
  virtual ~ParticleEffects() = default;
  int load_parts() { return 0; }
  void release_parts() {}
  void stop() {}
};
extern ParticleEffects g_effects;
