// The settings dialog's assistant tab. The dialog owns the working copy and hands it to the
// assistant's service only when it saves; the tab edits it through onChange. The key test and
// the model discovery use the working copy's values directly.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { aiService, type AiModelEntry, type AiProvider, type AiSettings } from '../../ai/ai_service';
import { messageOrFallback } from '../../auth/auth_rules';
import { Icon } from '../../ui/Icon';
import { discoveryMessage, hasKey, modelAfterDiscovery, PROVIDERS, providerInfo, providerKey, providerModel, temperatureFromSlider, temperatureLabel, withProviderKey, withProviderModel } from './ai_rules';
import { AiAssistantTabKey, type KeyTestResult } from './AiAssistantTabKey';
import { AiAssistantTabModels, type DiscoveryMessage } from './AiAssistantTabModels';

export interface AiAssistantTabProps {
  working: AiSettings;
  onChange: (next: AiSettings) => void;
}

const BLANK_KEY = 'Enter an API key above first to query available models.';

function Banner() {
  // The saved settings decide, not the working copy: a typed key is not in use until saved.
  const ready = aiService.isConfigured();
  return (
    <div className="flex items-start justify-between gap-4 rounded-xl border border-dev/40 bg-dev/10 p-4">
      <div className="flex gap-3">
        <Icon name="sparkles" className="mt-0.5 h-5 w-5 shrink-0 text-dev" />
        <div>
          <h3 className="text-sm font-bold text-white">Orvel Copilot (Bring Your Own Key)</h3>
          <p className="mt-1 text-xs text-slate-300">
            Power your launcher with your personal AI key. Requests run directly from your machine with zero server middleman and zero studio subscription fees.
          </p>
        </div>
      </div>
      <span
        className={`shrink-0 rounded-full px-2.5 py-1 text-[0.7rem] font-bold ${ready ? 'bg-emerald-500/20 text-emerald-300' : 'bg-amber-500/20 text-amber-300'}`}
      >
        {ready ? 'Active & Ready' : 'Key Needed'}
      </span>
    </div>
  );
}

function ProviderCards({ working, onChoose }: { working: AiSettings; onChoose: (provider: AiProvider) => void }) {
  return (
    <section>
      <h3 className="text-sm font-bold text-white">1. Select AI Provider</h3>
      <div className="mt-3 grid grid-cols-1 gap-3 sm:grid-cols-3">
        {PROVIDERS.map((provider) => {
          const current = working.provider === provider.id;
          return (
            <button
              key={provider.id}
              type="button"
              aria-pressed={current}
              onClick={() => onChoose(provider.id)}
              className={`relative rounded-lg border p-3 text-left ${current ? 'border-dev bg-dev/10' : 'border-border bg-surface hover:bg-surfaceHover'}`}
            >
              {hasKey(working, provider.id) && <Icon name="check" className="absolute right-2 top-2 h-4 w-4 text-emerald-400" data-testid={`key-set-${provider.id}`} />}
              <span className="block pr-5 text-sm font-bold text-white">{provider.title}</span>
              <span className="mt-1 block text-xs text-slate-400">{provider.text}</span>
              <span className="mt-2 inline-block rounded bg-surfaceActive px-1.5 py-0.5 text-[0.7rem] font-semibold text-slate-300">{provider.tag}</span>
            </button>
          );
        })}
      </div>
    </section>
  );
}

function IntelligenceSection({ working, onChange }: AiAssistantTabProps) {
  return (
    <section className="space-y-4 rounded-xl border border-border bg-background/40 p-4">
      <h3 className="text-sm font-bold text-white">3. Copilot Intelligence & Context</h3>
      <label className="flex cursor-pointer items-start gap-2">
        <input
          type="checkbox"
          checked={working.enableContextInjection}
          onChange={(e) => onChange({ ...working, enableContextInjection: e.target.checked })}
          className="mt-0.5 accent-primary"
        />
        <span>
          <span className="block text-sm font-semibold text-white">Auto-Inject Live Game & Source Control Context</span>
          <span className="mt-1 block text-xs text-slate-400">
            When enabled, Orvel Copilot automatically incorporates your active project name, engine type (Unreal/Godot), recent Perforce/KVSC changelists, and selected
            Kanban task into prompts so answers are instantly relevant.
          </span>
        </span>
      </label>
      <div>
        <div className="flex items-center justify-between text-xs font-semibold text-slate-300">
          <span>Response Temperature</span>
          <span className="font-mono text-slate-100">
            {working.temperature.toFixed(2)} ({temperatureLabel(working.temperature)})
          </span>
        </div>
        <input
          type="range"
          min={0}
          max={1}
          step={0.05}
          value={working.temperature}
          aria-label="Response Temperature"
          onChange={(e) => onChange({ ...working, temperature: temperatureFromSlider(e.target.value) })}
          className="mt-2 w-full accent-dev"
        />
        <div className="mt-1 flex justify-between text-[0.7rem] text-slate-500">
          <span>Precise (0.0)</span>
          <span>Balanced (0.7)</span>
          <span>Creative (1.0)</span>
        </div>
      </div>
      <label className="block text-xs font-semibold text-slate-300">
        Custom Studio Directives (Optional)
        <textarea
          rows={2}
          value={working.customSystemPrompt ?? ''}
          onChange={(e) => onChange({ ...working, customSystemPrompt: e.target.value })}
          placeholder="e.g. Always answer with Unreal Engine 5 C++ examples that follow our studio's naming conventions."
          className="mt-1 w-full resize-y rounded-lg border border-border bg-background px-3 py-2 text-sm font-normal text-slate-100 outline-none focus:border-primary"
        />
      </label>
    </section>
  );
}

export function AiAssistantTab({ working, onChange }: AiAssistantTabProps) {
  const [models, setModels] = useState<AiModelEntry[]>([]);
  const [testing, setTesting] = useState(false);
  const [testResult, setTestResult] = useState<KeyTestResult | null>(null);
  const [discovering, setDiscovering] = useState(false);
  const [discovery, setDiscovery] = useState<DiscoveryMessage | null>(null);

  // Answers arrive after the user may have typed on; they are applied to the newest copy, and a
  // test answer for a key or provider that has since changed is dropped.
  const latest = useRef({ working, onChange });
  const testRound = useRef(0);
  const shown = useRef(true);
  useLayoutEffect(() => {
    latest.current = { working, onChange };
  });
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  useEffect(() => {
    setModels(aiService.getCachedOrPresetModels(working.provider));
    setDiscovery(null);
  }, [working.provider]);

  function forgetTest() {
    testRound.current += 1;
    setTestResult(null);
  }

  function chooseProvider(provider: AiProvider) {
    forgetTest();
    onChange({ ...working, provider });
  }

  function changeKey(key: string) {
    forgetTest();
    onChange(withProviderKey(working, key));
  }

  async function testKey() {
    const round = testRound.current;
    setTesting(true);
    let result: KeyTestResult;
    try {
      result = await aiService.testConnection(working.provider, providerKey(working), providerModel(working));
    } catch (error) {
      result = { success: false, message: `Connection failed: ${messageOrFallback(error, String(error))}` };
    }
    if (!shown.current) return;
    if (round === testRound.current) setTestResult(result);
    setTesting(false);
  }

  async function discover() {
    const { provider } = working;
    const key = providerKey(working);
    if (key.trim() === '') {
      setDiscovery({ text: BLANK_KEY, success: false });
      return;
    }
    setDiscovering(true);
    setDiscovery(null);
    // A provider switched meanwhile has its own list and message; this answer is not for it.
    const stillFor = () => shown.current && latest.current.working.provider === provider;
    try {
      const found = await aiService.fetchRemoteModels(provider, key);
      if (stillFor()) {
        setModels(found);
        setDiscovery({ text: discoveryMessage(found.length, provider), success: true });
        const now = latest.current.working;
        const current = providerModel(now, provider);
        const next = modelAfterDiscovery(current, found);
        if (next !== current) latest.current.onChange(withProviderModel(now, provider, next));
      }
    } catch (error) {
      if (stillFor()) setDiscovery({ text: `Fetch failed: ${messageOrFallback(error, String(error))}`, success: false });
    } finally {
      if (shown.current) setDiscovering(false);
    }
  }

  return (
    <div className="space-y-4">
      <Banner />
      <ProviderCards working={working} onChoose={chooseProvider} />
      <AiAssistantTabKey
        info={providerInfo(working.provider)}
        apiKey={providerKey(working)}
        onKeyChange={changeKey}
        onTest={() => void testKey()}
        testing={testing}
        result={testResult}
      />
      <AiAssistantTabModels
        working={working}
        onChange={onChange}
        models={models}
        onModelChange={(model) => onChange(withProviderModel(working, working.provider, model))}
        onDiscover={() => void discover()}
        discovering={discovering}
        discovery={discovery}
      />
      <IntelligenceSection working={working} onChange={onChange} />
    </div>
  );
}
