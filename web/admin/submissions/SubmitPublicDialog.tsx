// "Submit … for Public Listing": optional notes for the administrator who reviews the request.
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import { BUTTON, INPUT, LABEL, PANEL, PRIMARY } from '../ui/styles';
import type { Submissions } from './useSubmissions';

export function SubmitPublicDialog({ submissions }: { submissions: Submissions }) {
  const { dialog, submitting } = submissions;
  const heading = `Submit "${dialog.appName}" for Public Listing`;
  return (
    <Backdrop label={heading} widthClass="max-w-lg">
      <div className={PANEL}>
        <div className="flex items-start gap-3">
          <h2 className="flex-1 text-lg font-bold text-white">{heading}</h2>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:bg-surfaceHover hover:text-white" onClick={submissions.closeSubmitDialog}>
            <Icon name="x" />
          </button>
        </div>
        <p className="mt-2 text-sm text-slate-400">
          Submitting your game sends a notification to the Super Admin. Once approved, your game will appear in the public catalog for all players to install and play.
        </p>
        <label htmlFor="submission-notes" className={`${LABEL} mt-4`}>
          Submission Notes for Super Admin (Optional)
        </label>
        <textarea
          id="submission-notes"
          rows={3}
          className={INPUT}
          placeholder="e.g. Ready for the public alpha: two maps, controller support and a tutorial."
          value={dialog.notes}
          onChange={(event) => submissions.setNotes(event.target.value)}
        />
        <ErrorLine text={dialog.error} className="mt-4" />
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={submissions.closeSubmitDialog}>
            Cancel
          </button>
          <button type="button" className={PRIMARY} disabled={submitting} onClick={() => void submissions.submit()}>
            {submitting && <Icon name="loader" className="h-4 w-4 animate-spin" />}
            Submit for Review
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
