-- Net pay is never below zero: an entry's deductions together stay within its gross pay, the
-- table refuses a negative net pay from any writer, and a run that still holds one (stored before
-- this rule) is neither approved nor marked paid until the entry is corrected.

-- Entries stored before this rule are not checked here; the moves below refuse their runs.
alter table public.payroll_entries
  add constraint payroll_entries_net_not_negative
  check (net_salary >= 0 and net_salary not in ('NaN', 'Infinity', '-Infinity')) not valid;

-- The three deductions and the note of one entry of a draft run, with the entry's and the run's
-- totals computed again. Every check comes before the entry is written.
create or replace function public.update_payroll_entry(p_entry_id uuid, p_ssnit_employee numeric, p_paye_tax numeric,
                                                       p_other_deductions numeric, p_note text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change payroll entries.');
  v_run uuid;
  v_gross numeric;
  v_ssnit numeric := round(p_ssnit_employee, 2);
  v_paye numeric := round(p_paye_tax, 2);
  v_other numeric := round(p_other_deductions, 2);
begin
  perform velmora_private.require_same_school(v_school, 'public.payroll_entries', p_entry_id);
  select payroll_run_id into v_run from public.payroll_entries where id = p_entry_id;
  if velmora_private.lock_payroll_run(v_school, v_run) <> 'draft' then
    raise exception 'Only entries of a draft payroll run can be changed.';
  end if;
  if v_ssnit is null or v_paye is null or v_other is null or v_ssnit < 0 or v_paye < 0 or v_other < 0 then
    raise exception 'Deductions cannot be negative.';
  end if;
  if v_ssnit > 9999999999.99 or v_paye > 9999999999.99 or v_other > 9999999999.99 then
    raise exception 'Deductions must be at most 9,999,999,999.99.';
  end if;
  select gross_salary into v_gross from public.payroll_entries where id = p_entry_id;
  if v_ssnit + v_paye + v_other > v_gross then
    raise exception 'Deductions cannot add up to more than the gross pay of GHS %.',
      to_char(v_gross, 'FM999,999,999,990.00');
  end if;
  if length(p_note) > 1000 then
    raise exception 'A payroll note can be at most 1000 characters.';
  end if;
  update public.payroll_entries
  set ssnit_employee = v_ssnit, paye_tax = v_paye, other_deductions = v_other,
      total_deductions = v_ssnit + v_paye + v_other,
      net_salary = gross_salary - (v_ssnit + v_paye + v_other),
      note = nullif(btrim(p_note), '')
  where id = p_entry_id;
  perform velmora_private.refresh_payroll_totals(v_run);
  perform velmora_private.audit(v_school, auth.uid(), 'payroll.entry_updated', 'payroll_entry',
                                p_entry_id::text);
end $$;

-- A move of a run from one status to another, with its time and audit row; any other status is
-- refused, so a repeated move changes nothing. A run holding an entry with a negative net pay is
-- not approved or paid.
create or replace function velmora_private.move_payroll_run(p_run uuid, p_from text, p_to text, p_verb text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change payroll runs.');
begin
  if velmora_private.lock_payroll_run(v_school, p_run) is distinct from p_from then
    raise exception 'This payroll run cannot be % in its current status.', p_verb;
  end if;
  if p_to = 'approved' and not exists (select from public.payroll_entries where payroll_run_id = p_run) then
    raise exception 'Generate the payroll before approving it.';
  end if;
  if p_to in ('approved', 'paid')
     and exists (select from public.payroll_entries where payroll_run_id = p_run and net_salary < 0) then
    raise exception 'This payroll run cannot be % while an entry''s deductions are more than its gross pay.', p_verb;
  end if;
  update public.payroll_runs
  set status = p_to,
      approved_at = case p_to when 'approved' then now() when 'draft' then null else approved_at end,
      paid_at = case when p_to = 'paid' then now() else paid_at end,
      voided_at = case when p_to = 'void' then now() else voided_at end
  where id = p_run;
  perform velmora_private.audit(v_school, auth.uid(), 'payroll.' || replace(p_verb, ' ', '_'),
                                'payroll_run', p_run::text, jsonb_build_object('from', p_from, 'to', p_to));
end $$;

revoke all on function velmora_private.move_payroll_run(uuid, text, text, text) from public;
