-- The fee procedures: charging a fee item to the learners it applies to, the learners' balances
-- of a year, and reversing a payment. Every amount is summed here in numeric, never by a client.

-- The caller's school when the caller is an active administrator of it, for reads (a suspended
-- school still reads its records); anyone else gets p_refusal.
create function velmora_private.require_admin_reader(p_refusal text) returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception '%', p_refusal;
  end if;
  return v_school;
end $$;
revoke all on function velmora_private.require_admin_reader(text) from public;

-- One open charge of the item's amount for every active learner enrolled in the item's year (in
-- its class when it has one) who has none for the item yet; running it again adds only the
-- learners enrolled since.
create function public.generate_fee_charges(p_fee_item_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can generate fee charges.');
  v_item public.fee_items;
  v_created integer;
begin
  perform velmora_private.require_same_school(v_school, 'public.fee_items', p_fee_item_id);
  select * into v_item from public.fee_items where id = p_fee_item_id for update;
  if not v_item.active then
    raise exception 'This fee item is inactive.';
  end if;
  insert into public.student_charges (school_id, student_id, fee_item_id, amount_due)
  select v_school, e.student_id, v_item.id, v_item.amount
  from public.student_enrolments e
  join public.students s on s.id = e.student_id
  where e.school_id = v_school and e.academic_year_id = v_item.academic_year_id
    and (v_item.class_id is null or e.class_id = v_item.class_id) and s.status = 'active'
  on conflict (student_id, fee_item_id) do nothing;
  get diagnostics v_created = row_count;
  perform velmora_private.audit(v_school, auth.uid(), 'fees.charges_generated', 'fee_item',
                                v_item.id::text, jsonb_build_object('created', v_created));
  return jsonb_build_object('created', v_created);
end $$;

-- One row per learner enrolled in the year (every year when none is given) who has a charge of
-- the year's fee items: what is due, what the posted payments on those charges come to, and the
-- difference (below zero for a credit). In name order.
create function public.school_fee_balances(p_school_id uuid, p_academic_year_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin_reader('Only a school administrator can view fee balances.');
  v_rows jsonb;
begin
  if p_school_id is distinct from v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if p_academic_year_id is not null then
    perform velmora_private.require_same_school(v_school, 'public.academic_years', p_academic_year_id);
  end if;
  with charges as (
    select c.id, c.student_id, c.amount_due
    from public.student_charges c
    join public.fee_items i on i.id = c.fee_item_id
    where c.school_id = v_school and (p_academic_year_id is null or i.academic_year_id = p_academic_year_id)
  ), paid as (
    select p.charge_id, sum(p.amount) as amount
    from public.fee_payments p
    where p.school_id = v_school and p.status = 'posted' and p.charge_id in (select id from charges)
    group by p.charge_id
  ), learners as (
    select c.student_id, sum(c.amount_due) as due, coalesce(sum(p.amount), 0) as paid
    from charges c left join paid p on p.charge_id = c.id
    group by c.student_id
  )
  select coalesce(jsonb_agg(jsonb_build_object(
           'student_id', s.id, 'full_name', s.full_name, 'student_code', s.student_code,
           'amount_due', l.due, 'amount_paid', l.paid, 'balance', l.due - l.paid)
         order by s.full_name, s.id), '[]'::jsonb)
  into v_rows
  from learners l
  join public.students s on s.id = l.student_id
  where p_academic_year_id is null
     or exists (select from public.student_enrolments e
                where e.student_id = s.id and e.academic_year_id = p_academic_year_id);
  return v_rows;
end $$;

-- Takes a posted payment out of force; the row stays, marked reversed with who and when. A
-- second reversal of the same payment is refused, also when both arrive at once.
create function public.reverse_fee_payment(p_payment_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can reverse fee payments.');
begin
  perform velmora_private.require_same_school(v_school, 'public.fee_payments', p_payment_id);
  update public.fee_payments
  set status = 'reversed', reversed_at = now(), reversed_by = auth.uid()
  where id = p_payment_id and status = 'posted';
  if not found then
    raise exception 'This payment has already been reversed.';
  end if;
  perform velmora_private.audit(v_school, auth.uid(), 'fees.payment_reversed', 'fee_payment',
                                p_payment_id::text);
end $$;

revoke all on function public.generate_fee_charges(uuid), public.school_fee_balances(uuid, uuid),
  public.reverse_fee_payment(uuid) from public, anon;
grant execute on function public.generate_fee_charges(uuid), public.school_fee_balances(uuid, uuid),
  public.reverse_fee_payment(uuid) to authenticated;
