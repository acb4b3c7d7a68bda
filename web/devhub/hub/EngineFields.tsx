// The project file, engine editor and custom command fields of both configuration blocks.
import type { EngineRecord } from '../../frame/native/types';
import { Icon } from '../../frame/ui/Icon';
import { COMMAND_PRESETS, engineOptionLabel, PROJECT_FILE_LABEL, PROJECT_FILE_PLACEHOLDER } from './engine_rules';
import type { EngineKind } from './hub_rules';
import { BUTTON, FIELD, LABEL } from './ui';

export function ProjectFileField({ kind, files, value, onChange }: { kind: EngineKind; files: string[]; value: string; onChange: (file: string) => void }) {
  const label = `Project File (${PROJECT_FILE_LABEL[kind]})`;
  return (
    <label className="block">
      <span className={LABEL}>{label}</span>
      {files.length > 0 ? (
        <select className={FIELD} value={value} title={value || files[0]} onChange={(event) => onChange(event.target.value)}>
          {files.map((file) => (
            <option key={file} value={file}>
              {file}
            </option>
          ))}
        </select>
      ) : (
        <input className={FIELD} value={value} placeholder={PROJECT_FILE_PLACEHOLDER[kind]} onChange={(event) => onChange(event.target.value)} />
      )}
    </label>
  );
}

function chosenText(engines: EngineRecord[], value: string, emptyText: string): string {
  const chosen = engines.find((engine) => engine.executablePath === value) ?? engines[0];
  return chosen ? engineOptionLabel(chosen) : emptyText;
}

export function EngineChoice({
  label,
  emptyText,
  engines,
  value,
  onChange,
  aside,
}: {
  label: string;
  emptyText: string;
  engines: EngineRecord[];
  value: string;
  onChange: (path: string) => void;
  aside?: React.ReactNode;
}) {
  return (
    <label className="block">
      <span className={`${LABEL} flex items-center justify-between`}>
        <span>{label}</span>
        {aside}
      </span>
      {/* A select cuts its choice without a mark: its title holds the whole text. */}
      <select className={FIELD} value={value} title={chosenText(engines, value, emptyText)} onChange={(event) => onChange(event.target.value)}>
        {engines.length === 0 ? (
          <option value="">{emptyText}</option>
        ) : (
          engines.map((engine) => (
            <option key={engine.executablePath} value={engine.executablePath}>
              {engineOptionLabel(engine)}
            </option>
          ))
        )}
      </select>
    </label>
  );
}

export function CustomCommandField({ label, value, onChange }: { label: string; value: string; onChange: (text: string) => void }) {
  return (
    <div>
      <span className={LABEL}>{label}</span>
      <div className="mb-2 flex flex-wrap gap-1.5">
        {COMMAND_PRESETS.map((preset) => (
          <button key={preset} type="button" className={BUTTON} onClick={() => onChange(preset)}>
            <Icon name="code" className="h-3 w-3" /> {preset}
          </button>
        ))}
      </div>
      <input
        aria-label={label}
        className={FIELD}
        value={value}
        placeholder="cargo run --release (or leave blank to auto-detect)"
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}
