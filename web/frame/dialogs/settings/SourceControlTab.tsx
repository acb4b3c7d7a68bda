// The source-control tab: the Perforce connection and the kvsc tools.
import type { LauncherSettings } from '../../native/types';
import { DEFAULT_P4_PORT } from '../../shell/shell_settings';
import { kvscStatusLines } from './settings_rules';
import { BusyIcon, Section, SMALL_BUTTON, TextField } from './settings_ui';
import type { ToolChecks } from './useToolChecks';

// Examples in the layout the Linux build searches (~/Data stands for C:\Data).
const KVSC_CLI_EXAMPLE = '~/Data/TovrenSourceControl/target/release/kvsc';
const KVSC_GUI_EXAMPLE = '~/Data/TovrenSourceControl/TovrenSourceControl';

export interface SourceControlTabProps {
  working: LauncherSettings;
  edit: (patch: Partial<LauncherSettings>) => void;
  checks: Pick<ToolChecks, 'kvscBusy' | 'kvscStatus' | 'checkKvsc'>;
}

export function SourceControlTab({ working, edit, checks }: SourceControlTabProps) {
  const lines = checks.kvscStatus ? kvscStatusLines(checks.kvscStatus) : null;
  return (
    <div className="space-y-4">
      <Section title="Perforce Helix Core Connection">
        <TextField label="P4PORT (Server & Port)" required value={working.p4Port ?? ''} placeholder={DEFAULT_P4_PORT} onChange={(event) => edit({ p4Port: event.target.value })} />
        <TextField label="P4USER (Perforce Username)" required value={working.p4User ?? ''} placeholder="e.g. alex.rivera" onChange={(event) => edit({ p4User: event.target.value })} />
      </Section>
      <Section
        title="TovrenSourceControl (KVSC) Configuration"
        action={
          <button
            type="button"
            disabled={checks.kvscBusy}
            onClick={() => void checks.checkKvsc(working.kvscExecutablePath, working.kvscGuiExecutablePath)}
            className={SMALL_BUTTON}
          >
            <BusyIcon busy={checks.kvscBusy} name="refresh" /> Check Binaries
          </button>
        }
      >
        <TextField
          label="KVSC CLI Executable (kvsc.exe)"
          value={working.kvscExecutablePath ?? ''}
          placeholder={KVSC_CLI_EXAMPLE}
          note="Leave empty to auto-detect from release build, appdata, or PATH."
          onChange={(event) => edit({ kvscExecutablePath: event.target.value })}
        />
        <TextField
          label="KVSC GUI Executable (TovrenSourceControl.exe)"
          value={working.kvscGuiExecutablePath ?? ''}
          placeholder={KVSC_GUI_EXAMPLE}
          note="Standalone desktop app for visual commits and history."
          onChange={(event) => edit({ kvscGuiExecutablePath: event.target.value })}
        />
        <TextField
          label="KVSC Server URL (Optional Override)"
          value={working.kvscServerUrl ?? ''}
          placeholder="http://127.0.0.1:8080"
          onChange={(event) => edit({ kvscServerUrl: event.target.value })}
        />
        {lines && (
          <div className="flex flex-wrap gap-4 text-xs text-slate-300" data-testid="kvsc-status">
            <span className="flex items-center gap-1.5">
              <span className={`h-2 w-2 rounded-full ${lines.cliFound ? 'bg-emerald-500' : 'bg-red-500'}`} />
              {lines.cli}
            </span>
            <span className="flex items-center gap-1.5">
              <span className={`h-2 w-2 rounded-full ${lines.guiFound ? 'bg-emerald-500' : 'bg-slate-500'}`} />
              {lines.gui}
            </span>
          </div>
        )}
      </Section>
    </div>
  );
}
