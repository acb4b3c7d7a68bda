// "Source Control:" and the two providers; the active one is highlighted.
import type { Provider } from './hub_rules';

const CHOICES: { id: Provider; label: string }[] = [
  { id: 'perforce', label: 'Perforce Helix Core' },
  { id: 'kvsc', label: 'TovrenSourceControl (KVSC)' },
];

export function ProviderToggle({ provider, onPick }: { provider: Provider; onPick: (provider: Provider) => void }) {
  return (
    <div className="flex items-center gap-2 text-xs">
      <span className="font-semibold text-slate-400">Source Control:</span>
      {CHOICES.map((choice) => (
        <button
          key={choice.id}
          type="button"
          aria-pressed={provider === choice.id}
          onClick={() => onPick(choice.id)}
          className={`rounded-lg px-3 py-1.5 font-semibold ${provider === choice.id ? 'bg-indigo-600 text-white' : 'border border-slate-700 bg-slate-800 text-slate-300 hover:bg-slate-700'}`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
