-- The payroll procedures: generating a draft run's entries from the staff's pay set-ups, the moves
-- of a run (draft -> approved -> paid, approved -> draft, draft -> void) as a state machine that
-- refuses a move from any other status, and changing the deductions of one entry of a draft run.
-- Every amount is computed here in numeric and rounded to cents.

-- Graduated tax on an income: each band taxes the part of the income that falls within it, its
-- width scaled (a band without a width takes the rest); the sum is rounded to cents.
create function velmora_private.graduated_tax(p_income numeric, p_widths numeric[], p_rates numeric[],
                                              p_scale numeric)
returns numeric
language sql immutable
as $$
  select round(coalesce(sum(greatest(0, case when width is null then p_income - lower
                                             else least(p_income - lower, width) end) * rate), 0), 2)
  from (select b.width * p_scale as width, b.rate,
               coalesce(sum(b.width * p_scale) over (order by b.n rows between unbounded preceding and 1 preceding), 0)
                 as lower
        from unnest(p_widths, p_rates) with ordinality as b(width, rate, n)) bands
$$;

-- Monthly bands serve every pay frequency: a weekly pay has 12/52 of each band, a biweekly 12/26.
create function velmora_private.pay_period_scale(p_frequency text) returns numeric
language sql immutable
as $$ select case p_frequency when 'weekly' then 12 / 52.0 when 'biweekly' then 12 / 26.0 else 1 end $$;

-- The school's PAYE on a chargeable income of one pay period.
create function velmora_private.paye(p_school uuid, p_income numeric, p_frequency text) returns numeric
language sql stable security definer set search_path = pg_catalog
as $$
  with own as (select exists (select from velmora_private.payroll_tax_bands where school_id = p_school) as has)
  select velmora_private.graduated_tax(p_income, array_agg(b.monthly_width order by b.band_order),
                                       array_agg(b.rate order by b.band_order),
                                       velmora_private.pay_period_scale(p_frequency))
  from velmora_private.payroll_tax_bands b, own
  where b.school_id is not distinct from (case when own.has then p_school end)
$$;

-- Recomputes a run's totals from its entries.
create function velmora_private.refresh_payroll_totals(p_run uuid) returns void
language sql security definer set search_path = pg_catalog
as $$
  update public.payroll_runs r
  set total_gross = t.gross, total_deductions = t.deductions, total_net = t.net,
      total_employer_cost = t.employer_cost
  from (select coalesce(sum(gross_salary), 0) as gross, coalesce(sum(total_deductions), 0) as deductions,
               coalesce(sum(net_salary), 0) as net, coalesce(sum(total_employer_cost), 0) as employer_cost
        from public.payroll_entries where payroll_run_id = p_run) t
  where r.id = p_run
$$;

-- The run of the caller's school, locked for the change, with its status; the refusal for a run
-- of another school (or none) comes before anything is read or written.
create function velmora_private.lock_payroll_run(p_school uuid, p_run uuid) returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_status text;
begin
  perform velmora_private.require_same_school(p_school, 'public.payroll_runs', p_run);
  select status into v_status from public.payroll_runs where id = p_run for update;
  return v_status;
end $$;

-- One entry per staff member of the school with an active pay set-up and a staff profile that is
-- not inactive: gross pay, SSNIT on basic salary, PAYE on gross pay less the employee's SSNIT,
-- no other deductions yet, totals and net pay. Replaces the run's entries; a draft only.
create function public.generate_payroll_run(p_run_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can generate payroll.');
  v_settings velmora_private.payroll_settings;
  v_widths numeric[];
  v_rates numeric[];
  v_count integer;
begin
  if velmora_private.lock_payroll_run(v_school, p_run_id) <> 'draft' then
    raise exception 'Only draft payroll runs can be generated.';
  end if;
  select * into v_settings from velmora_private.payroll_settings
  where school_id = v_school or school_id is null order by school_id nulls last limit 1;
  select array_agg(monthly_width order by band_order), array_agg(rate order by band_order)
  into v_widths, v_rates
  from velmora_private.payroll_tax_bands
  where school_id is not distinct from
        (case when exists (select from velmora_private.payroll_tax_bands where school_id = v_school)
              then v_school end);

  delete from public.payroll_entries where payroll_run_id = p_run_id;
  insert into public.payroll_entries (school_id, payroll_run_id, staff_user_id, basic_salary,
    housing_allowance, transport_allowance, other_allowance, gross_salary, ssnit_employee, paye_tax,
    other_deductions, total_deductions, net_salary, ssnit_employer, total_employer_cost)
  select v_school, p_run_id, pay.staff_user_id, pay.basic_salary, pay.housing_allowance,
         pay.transport_allowance, pay.other_allowance, pay.gross, pay.ssnit, tax.paye, 0,
         pay.ssnit + tax.paye, pay.gross - pay.ssnit - tax.paye, pay.ssnit_employer,
         pay.gross + pay.ssnit_employer
  from (select c.*, c.basic_salary + c.housing_allowance + c.transport_allowance + c.other_allowance as gross,
               round(c.basic_salary * v_settings.ssnit_employee_rate, 2) as ssnit,
               round(c.basic_salary * v_settings.ssnit_employer_rate, 2) as ssnit_employer
        from public.staff_compensation c
        join public.school_users u on u.id = c.staff_user_id
        where c.school_id = v_school and c.active and u.school_id = v_school
          and u.role in ('school_admin', 'teacher', 'class_teacher')
          and not exists (select from public.staff_profiles p
                          where p.staff_user_id = u.id and p.status = 'inactive')) pay
  cross join lateral (select velmora_private.graduated_tax(pay.gross - pay.ssnit, v_widths, v_rates,
                               velmora_private.pay_period_scale(pay.pay_frequency)) as paye) tax;
  get diagnostics v_count = row_count;
  perform velmora_private.refresh_payroll_totals(p_run_id);
  perform velmora_private.audit(v_school, auth.uid(), 'payroll.generated', 'payroll_run', p_run_id::text,
                                jsonb_build_object('entries', v_count));
end $$;

-- A move of a run from one status to another, with its time and audit row; any other status is
-- refused, so a repeated move changes nothing.
create function velmora_private.move_payroll_run(p_run uuid, p_from text, p_to text, p_verb text)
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
  update public.payroll_runs
  set status = p_to,
      approved_at = case p_to when 'approved' then now() when 'draft' then null else approved_at end,
      paid_at = case when p_to = 'paid' then now() else paid_at end,
      voided_at = case when p_to = 'void' then now() else voided_at end
  where id = p_run;
  perform velmora_private.audit(v_school, auth.uid(), 'payroll.' || replace(p_verb, ' ', '_'),
                                'payroll_run', p_run::text, jsonb_build_object('from', p_from, 'to', p_to));
end $$;

create function public.approve_payroll_run(p_run_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_payroll_run(p_run_id, 'draft', 'approved', 'approved') $$;

create function public.mark_payroll_run_paid(p_run_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_payroll_run(p_run_id, 'approved', 'paid', 'marked paid') $$;

create function public.reopen_payroll_run(p_run_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_payroll_run(p_run_id, 'approved', 'draft', 'reopened') $$;

create function public.void_payroll_run(p_run_id uuid) returns void
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.move_payroll_run(p_run_id, 'draft', 'void', 'voided') $$;

-- The three deductions and the note of one entry of a draft run, with the entry's and the run's
-- totals computed again. Every check comes before the entry is written.
create function public.update_payroll_entry(p_entry_id uuid, p_ssnit_employee numeric, p_paye_tax numeric,
                                            p_other_deductions numeric, p_note text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change payroll entries.');
  v_run uuid;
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

revoke all on function velmora_private.graduated_tax(numeric, numeric[], numeric[], numeric),
  velmora_private.pay_period_scale(text), velmora_private.paye(uuid, numeric, text),
  velmora_private.refresh_payroll_totals(uuid), velmora_private.lock_payroll_run(uuid, uuid),
  velmora_private.move_payroll_run(uuid, text, text, text) from public;
revoke all on function public.generate_payroll_run(uuid), public.approve_payroll_run(uuid),
  public.mark_payroll_run_paid(uuid), public.reopen_payroll_run(uuid), public.void_payroll_run(uuid),
  public.update_payroll_entry(uuid, numeric, numeric, numeric, text) from public, anon;
grant execute on function public.generate_payroll_run(uuid), public.approve_payroll_run(uuid),
  public.mark_payroll_run_paid(uuid), public.reopen_payroll_run(uuid), public.void_payroll_run(uuid),
  public.update_payroll_entry(uuid, numeric, numeric, numeric, text) to authenticated;
