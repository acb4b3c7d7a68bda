// "Development Setup (Source Control & Engine)": the switch and, while it is on, the source
// control provider, the engine and where the project lives.
import { Icon } from '../../frame/ui/Icon';
import type { DevelopmentConfig } from '../../frame/catalog/types';
import { INPUT, LABEL, MONO_INPUT, SECTION, SECTION_TITLE } from '../ui/styles';
import { Switch } from '../ui/Switch';
import { switchDevelopment } from './title_rules';
import type { TitleEditor } from './useTitleEditor';

// A narrow studio cuts the longest of these; the select's title carries the chosen one whole.
const ENGINE_TYPES: readonly (readonly [string, string])[] = [
  ['unreal', 'Unreal Engine'],
  ['godot', 'Godot Engine'],
  ['custom', 'Custom / Code-First / AI-Native (Rust, C++, Zig, WebGPU)'],
];

type TextField = 'engineVersion' | 'kvscDepotId' | 'kvscServerUrl' | 'depotPath' | 'stream' | 'projectRelativePath' | 'customLaunchCommand';

export function DevelopmentSection({ editor }: { editor: TitleEditor }) {
  const config = editor.titleForm.developmentConfig;
  const enabled = config?.enabled === true;
  return (
    <section className={SECTION}>
      <div className="flex items-center justify-between gap-3">
        <h3 className={SECTION_TITLE}>
          <Icon name="code" className="h-4 w-4 text-purple-400" />
          Development Setup (Source Control &amp; Engine)
        </h3>
        <Switch label="Development Setup" checked={enabled} onChange={(on) => editor.setTitleForm((form) => ({ ...form, developmentConfig: switchDevelopment(form.developmentConfig, on) }))} />
      </div>
      {enabled && config && <DevelopmentFields config={config} update={editor.updateDevelopment} />}
    </section>
  );
}

function DevelopmentFields({ config, update }: { config: DevelopmentConfig; update: (patch: Partial<DevelopmentConfig>) => void }) {
  const custom = config.engine === 'custom';
  const kvsc = config.sourceControl === 'kvsc';
  const field = (name: TextField, label: string, placeholder?: string, mono = false) => (
    <div>
      <label htmlFor={`dev-${name}`} className={LABEL}>
        {label}
      </label>
      <input id={`dev-${name}`} className={mono ? MONO_INPUT : INPUT} placeholder={placeholder} value={config[name] ?? ''} onChange={(event) => update({ [name]: event.target.value })} />
    </div>
  );
  const projectFile = field(
    'projectRelativePath',
    custom ? 'Project Manifest File (e.g. Cargo.toml, build.zig, orvel.project.json)' : 'Project File Relative Path (e.g. Tessivane.uproject or project.godot)',
    custom ? 'Cargo.toml' : config.engine === 'godot' ? 'project.godot' : 'Game.uproject',
    true,
  );
  return (
    <div className="mt-3 grid grid-cols-2 gap-3">
      <div>
        <label htmlFor="dev-sourceControl" className={LABEL}>
          Source Control Provider
        </label>
        <select id="dev-sourceControl" className={INPUT} value={config.sourceControl || 'perforce'} onChange={(event) => update({ sourceControl: event.target.value })}>
          <option value="perforce">Perforce Helix Core</option>
          <option value="kvsc">TovrenSourceControl (KVSC)</option>
        </select>
      </div>
      <div>
        <label htmlFor="dev-engine" className={LABEL}>
          Engine / Runtime Type
        </label>
        <select id="dev-engine" className={INPUT} value={config.engine} title={ENGINE_TYPES.find(([value]) => value === config.engine)?.[1]} onChange={(event) => update({ engine: event.target.value })}>
          {ENGINE_TYPES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </div>
      {field(
        'engineVersion',
        custom ? 'Framework / Stack (e.g. Rust + Bevy, SDL3, Raylib)' : 'Engine Version (e.g. 5.8 or 4.5.1)',
        custom ? 'Rust + wgpu / Custom C++' : '5.8',
      )}
      {kvsc ? (
        <>
          {field('kvscDepotId', 'KVSC Depot ID (e.g. vantrel)', 'vantrel', true)}
          {field('kvscServerUrl', 'KVSC Server URL (Optional Override)', 'http://127.0.0.1:8080', true)}
        </>
      ) : (
        <>
          {field('depotPath', 'P4 Depot Path (e.g. //depot/QLMR/...)', undefined, true)}
          {field('stream', 'P4 Stream (Optional)', undefined, true)}
        </>
      )}
      {custom ? (
        <>
          {projectFile}
          {field('customLaunchCommand', 'Default Build / Run Command (or Executable Path)', 'cargo run --release', true)}
        </>
      ) : (
        <div className="col-span-2">{projectFile}</div>
      )}
    </div>
  );
}
