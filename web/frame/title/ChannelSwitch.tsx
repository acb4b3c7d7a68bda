// One button per release channel; the chosen one is marked.
import type { PackageState } from './usePackageState';

export function ChannelSwitch({ pkg }: { pkg: PackageState }) {
  return (
    <div className="flex flex-wrap gap-1.5" role="group" aria-label="Release channel">
      {pkg.channelNames.map((name) => (
        <button
          key={name}
          type="button"
          aria-pressed={name === pkg.selectedChannelName}
          onClick={() => pkg.setSelectedChannelName(name)}
          className={`rounded-md border px-2.5 py-1 text-xs font-semibold uppercase tracking-wide ${
            name === pkg.selectedChannelName ? 'border-primary bg-primary/20 text-blue-200' : 'border-border text-slate-400 hover:text-white'
          }`}
        >
          {name}
        </button>
      ))}
    </div>
  );
}

export const showsChannelSwitch = (pkg: PackageState, persona: string) => pkg.channelNames.length > 1 || persona === 'developer';
