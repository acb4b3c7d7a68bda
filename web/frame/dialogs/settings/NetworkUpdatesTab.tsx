// The network and updates tab: the web API address, the launcher version and update, and
// desktop notifications.
import { DEFAULT_API_BASE_URL } from '../../api/base_url';
import type { LauncherRelease } from '../../api/types';
import type { LauncherSettings } from '../../native/types';
import { apiAddress, connectionResultText, updateButton, updateStatusText, versionText } from './settings_rules';
import { BusyIcon, FIELD, Section, SMALL_BUTTON } from './settings_ui';
import type { ToolChecks } from './useToolChecks';

export interface NetworkUpdatesTabProps {
  working: LauncherSettings;
  edit: (patch: Partial<LauncherSettings>) => void;
  checks: ToolChecks;
  currentVersion: string;
  availableUpdate: LauncherRelease | null;
  onInstallUpdate?: () => void;
  canCheckUpdate: boolean;
}

export function NetworkUpdatesTab({ working, edit, checks, currentVersion, availableUpdate, onInstallUpdate, canCheckUpdate }: NetworkUpdatesTabProps) {
  const address = apiAddress(working.apiUrl);
  const button = updateButton(availableUpdate, Boolean(onInstallUpdate), canCheckUpdate);
  const notificationsOn = working.desktopNotificationsEnabled !== false;

  return (
    <div className="space-y-4">
      <Section title="Cloudflare Sync & API">
        <label className="block text-xs font-semibold text-slate-300" htmlFor="settings-api-url">
          API Base Worker URL
        </label>
        <div className="flex gap-2">
          <input id="settings-api-url" type="text" required value={address} placeholder={DEFAULT_API_BASE_URL} onChange={(event) => edit({ apiUrl: event.target.value })} className={FIELD} />
          <button type="button" disabled={checks.apiBusy} onClick={() => void checks.testApi(address)} className={SMALL_BUTTON}>
            <BusyIcon busy={checks.apiBusy} name="zap" /> Test Connection
          </button>
        </div>
        {checks.apiResult && (
          <p role="status" className={`text-xs ${checks.apiResult.success ? 'text-emerald-400' : 'text-red-400'}`}>
            {connectionResultText(checks.apiResult)}
          </p>
        )}
      </Section>

      <Section title="App Version & Updates">
        <div className="flex items-center justify-between gap-3">
          <div>
            <p className="text-sm font-semibold text-white">
              TovrenLauncher <span className="font-mono text-xs text-slate-400">{versionText(currentVersion)}</span>
            </p>
            <p className={`text-xs ${availableUpdate ? 'text-emerald-400' : checks.updateError ? 'text-red-400' : 'text-slate-400'}`} data-testid="update-status">
              {updateStatusText(availableUpdate, checks.updateError)}
            </p>
          </div>
          {button.kind === 'install' && (
            <button type="button" onClick={onInstallUpdate} className="shrink-0 rounded-lg bg-emerald-600 px-3 py-2 text-xs font-bold text-white hover:bg-emerald-500">
              {button.label}
            </button>
          )}
          {button.kind === 'check' && (
            <button type="button" disabled={checks.updateBusy} onClick={() => void checks.checkUpdate()} className={SMALL_BUTTON}>
              <BusyIcon busy={checks.updateBusy} name="refresh" /> {checks.updateBusy ? 'Checking...' : 'Check for Updates'}
            </button>
          )}
        </div>
      </Section>

      <Section title="Notifications & Alerts">
        <div className="flex items-start justify-between gap-3">
          <div>
            <p className="text-sm font-semibold text-white" id="settings-desktop-notifications">
              Desktop OS Notifications
            </p>
            <p className="text-xs text-slate-400">
              Show native system toast notifications when game matches are looking for players or friends send messages. In-app notifications will always appear.
            </p>
          </div>
          <button
            type="button"
            role="switch"
            aria-checked={notificationsOn}
            aria-labelledby="settings-desktop-notifications"
            onClick={() => edit({ desktopNotificationsEnabled: !notificationsOn })}
            className={`relative h-6 w-11 shrink-0 rounded-full transition-colors ${notificationsOn ? 'bg-primary' : 'bg-slate-600'}`}
          >
            <span className={`absolute top-0.5 h-5 w-5 rounded-full bg-white transition-all ${notificationsOn ? 'left-5' : 'left-0.5'}`} />
          </button>
        </div>
        {notificationsOn && (
          <div className="flex flex-wrap items-center gap-3">
            <button type="button" disabled={checks.notifyBusy} onClick={() => void checks.sendTestNotification()} className={SMALL_BUTTON}>
              <BusyIcon busy={checks.notifyBusy} name="message" /> {checks.notifyBusy ? 'Sending Test Toast...' : 'Send Test Notification'}
            </button>
            {checks.notifyText && (
              <p role="status" className="text-xs text-slate-300">
                {checks.notifyText}
              </p>
            )}
          </div>
        )}
      </Section>
    </div>
  );
}
