// The "specs" sub-tab: release notes of the chosen channel and the build's technical details.
import type { CatalogApp } from '../catalog/types';
import { LongText } from '../ui/LongText';
import { ChannelSwitch, showsChannelSwitch } from './ChannelSwitch';
import { executableTarget, formatDownloadSize, installStatus, knownIssues, localDate } from './package_rules';
import type { PackageState } from './usePackageState';

export function BuildDetailsPanel({ app, pkg, personaMode }: { app: CatalogApp; pkg: PackageState; personaMode: string }) {
  const channel = pkg.currentChannel;
  if (!channel) return null;
  const issues = knownIssues(app);
  const rows: [string, string][] = [
    ['Version & Build', `v${channel.version} (Build #${channel.buildNumber})`],
    ['Download Size', formatDownloadSize(channel.sizeBytes)],
    ['Install Directory', pkg.installDir],
    ['Executable Target', executableTarget(app)],
    ['Status', installStatus(pkg.isInstalled, pkg.isUpToDate)],
  ];
  if (typeof channel.sha256 === 'string' && channel.sha256 !== '') rows.push(['SHA256 Checksum', channel.sha256]);
  return (
    <div className="space-y-6" data-testid="specs-panel">
      <section className="rounded-2xl border border-border bg-surface p-5">
        <h2 className="text-lg font-bold text-white">Release Notes &amp; Changelog (v{channel.version})</h2>
        <p className="mt-1 text-xs text-slate-400">
          Published on {localDate(channel.updatedAt)} for channel {pkg.selectedChannelName.toUpperCase()}
        </p>
        {showsChannelSwitch(pkg, personaMode) && (
          <div className="mt-3">
            <ChannelSwitch pkg={pkg} />
          </div>
        )}
        <LongText as="p" className="mt-4 whitespace-pre-wrap text-sm text-slate-300" text={channel.releaseNotes || 'No detailed changelog provided for this release.'} />
      </section>
      <section className="rounded-2xl border border-border bg-surface p-5">
        <h3 className="font-bold text-white">Technical Specifications</h3>
        <dl className="mt-3 grid grid-cols-1 gap-3 text-sm md:grid-cols-2">
          {rows.map(([label, value]) => (
            <div key={label} className="rounded-lg border border-border bg-background/60 p-3">
              <dt className="text-[10px] uppercase tracking-wider text-slate-500">{label}</dt>
              <dd className="break-all font-mono text-xs text-slate-200">{value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <section className="rounded-2xl border border-border bg-surface p-5">
        <h3 className="font-bold text-white">Known Issues ({issues.length})</h3>
        <ul className="mt-3 list-disc space-y-1 pl-5 text-sm text-slate-300">
          {issues.map((issue, i) => (
            <li key={i}>{issue}</li>
          ))}
        </ul>
      </section>
    </div>
  );
}
